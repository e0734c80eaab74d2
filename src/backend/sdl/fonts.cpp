#include "backend/sdl/fonts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace sdlwin {
namespace {

bool isFile(const std::string& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string findFont(std::vector<std::string>& tried) {
    tried.clear();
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
    for (const char* file : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"})
        for (const auto& d : dirs) {
            const std::string p = d + "/" + file;
            tried.push_back(p);
            if (isFile(p)) return p;
        }
    return "";
}

TTF_Font* openFont(const std::string& path, int size, std::vector<char>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff length = in ? std::streamoff(in.tellg()) : 0;
    bytes.resize(size_t(std::max<std::streamoff>(length, 0)));
    if (length <= 0 || !in.seekg(0) || !in.read(bytes.data(), length)) {
        TTF_SetError("cannot read %s", path.c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    return rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
}

std::string missingFontMessage(const std::vector<std::string>& tried) {
    std::string m = "dicefuse: no interface font found. Looked for:\n";
    for (const auto& t : tried) m += "  " + t + "\n";
    m += "Install it with: sudo apt-get install fonts-dejavu-core\n"
         "or point DF_FONT at a TrueType font file.";
    return m;
}

}  // namespace sdlwin
