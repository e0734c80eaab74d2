#pragma once
// The interface font, found at run time: DejaVu Sans Bold from Debian's fonts-dejavu-core (or the regular
// face), in the usual font folders, unless DF_FONT names a file. Nothing is bundled with the game.
#include <SDL_ttf.h>

#include <string>
#include <vector>

namespace sdlwin {

/// The font file to use, or "" when none exists; `tried` lists every path looked at.
std::string findFont(std::vector<std::string>& tried);

/// Opens the font file at `path` at `size` pixels, read whole into `bytes` first: FreeType reads a glyph's
/// outline wherever it lies in the file, which from the file itself costs a seek and a read for each one.
/// `bytes` must outlive the font. Null when the file cannot be read or is not a font (TTF_GetError says why).
TTF_Font* openFont(const std::string& path, int size, std::vector<char>& bytes);

/// The message shown when no font is found: what was looked for and how to get it.
std::string missingFontMessage(const std::vector<std::string>& tried);

}  // namespace sdlwin
