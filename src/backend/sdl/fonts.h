#pragma once
// The interface font, found at run time: DejaVu Sans Bold from Debian's fonts-dejavu-core (or the regular
// face), in the usual font folders, unless DF_FONT names a file. Nothing is bundled with the game.
#include <string>
#include <vector>

namespace sdlwin {

/// The font file to use, or "" when none exists; `tried` lists every path looked at.
std::string findFont(std::vector<std::string>& tried);

/// The message shown when no font is found: what was looked for and how to get it.
std::string missingFontMessage(const std::vector<std::string>& tried);

}  // namespace sdlwin
