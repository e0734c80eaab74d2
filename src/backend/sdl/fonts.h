#pragma once
// The interface font, found at run time: DejaVu Sans Bold from Debian's fonts-dejavu-core (or the regular
// face), in the usual font folders, unless DF_FONT names a file. Nothing is bundled with the game.
#include <SDL_ttf.h>

#include <cstddef>
#include <string>
#include <vector>

namespace sdlwin {

/// The font file to use, or "" when none exists; `tried` lists every path looked at.
std::string findFont(std::vector<std::string>& tried);

/// A font file mapped into memory, read only: FreeType reads a glyph's outline wherever it lies in the
/// file, which through the file itself costs a seek and a read for each glyph; mapped, only the pages
/// the game's glyphs are on are ever read, and they are the system's file cache, shared.
class FontFile {
public:
    FontFile() = default;
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    /// Maps the file at `path` (unmapping an earlier one) and opens it as a font at `size` pixels. The
    /// font must be closed before this goes. Null when the file cannot be mapped or is not a font
    /// (TTF_GetError says why).
    TTF_Font* open(const std::string& path, int size);

private:
    void unmap();
    void* data_ = nullptr;
    size_t size_ = 0;
};

/// The message shown when no font is found: what was looked for and how to get it.
std::string missingFontMessage(const std::vector<std::string>& tried);

}  // namespace sdlwin
