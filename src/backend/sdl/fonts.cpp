#include "backend/sdl/fonts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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

FontFile::~FontFile() { unmap(); }

void FontFile::unmap() {
    if (data_) munmap(data_, size_);
    data_ = nullptr, size_ = 0;
}

TTF_Font* FontFile::open(const std::string& path, int size) {
    unmap();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) {
        void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) data_ = p, size_ = size_t(st.st_size);
    }
    if (fd >= 0) close(fd);  // the mapping stays
    if (!data_) {
        TTF_SetError("cannot read %s", path.c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data_, int(size_));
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
