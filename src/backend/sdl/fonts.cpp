/*
 * Looks for the interface font by testing candidate paths in order of preference, recording each
 * one before it is tested so that a failed search can be turned into a message listing them all.
 */
#include "backend/sdl/fonts.h"

#include <sys/stat.h>

#include <cstdlib>

namespace sdlwin {
namespace {

bool isFile(const std::string& p) {
    struct stat st{};
    // stat follows symbolic links, so a link to a font file passes; a folder or a missing path
    // does not.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string findFont(std::vector<std::string>& tried) {
    tried.clear();
    // An empty DF_FONT counts as unset.
    if (const char* env = std::getenv("DF_FONT"); env && *env) {
        tried.push_back(env);
        // An explicit choice that does not exist is an error, not a reason to pick something else.
        return isFile(env) ? std::string(env) : std::string();
    }
    std::vector<std::string> dirs = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                     "/usr/share/fonts/TTF", "/usr/local/share/fonts",
                                     "/usr/share/fonts/truetype"};
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.push_back(std::string(home) + "/.local/share/fonts");
        dirs.push_back(std::string(home) + "/.fonts");
    }
    // Face goes before folder: the bold face in ~/.fonts, the last folder, wins over the regular
    // one in the first.
    for (const char* file : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"})
        for (const auto& d : dirs) {
            const std::string p = d + "/" + file;
            tried.push_back(p);
            if (isFile(p)) return p;
        }
    return "";
}

std::string missingFontMessage(const std::vector<std::string>& tried) {
    std::string m = "dicefuse: no interface font found. Looked for:\n";
    for (const auto& t : tried) m += "  " + t + "\n";
    m += "Install it with: sudo apt-get install fonts-dejavu-core\n"
         "or point DF_FONT at a TrueType font file.";
    return m;
}

}  // namespace sdlwin
