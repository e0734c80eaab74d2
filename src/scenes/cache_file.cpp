/*
 * Stores payloads on disk behind a fixed header and hands them back only when they still match it.
 * The reading functions first go through openPayload, which rejects a wrong kind, number or length
 * before any payload byte is read, and then compare a checksum, computed either over the finished
 * buffer or piece by piece. Writing fills a temporary file and renames it over the target. The
 * last two functions supply a folder and a build-dependent string, both empty when they cannot be
 * worked out.
 */
#include "scenes/cache_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace scenes::cache {
namespace {

constexpr char kMagic[8] = {'D', 'F', 'C', 'A', 'C', 'H', 'E', '1'};

// Written and read as raw memory, so field order, sizes and the machine's byte order are the file
// format. The fields add up to 40 bytes, with reserved filling the four before the 64-bit ones.
struct Header {
    char magic[8];
    char kind[4];
    uint32_t a;
    uint32_t b;
    uint32_t reserved;
    uint64_t bytes;
    uint64_t checksum;
};

constexpr uint64_t kMaxPayload = uint64_t(1) << 30;

// Changing either constant makes the checksum of every existing file mismatch, so those files are
// refused.
constexpr uint64_t kPrime = 1099511628211ull;
constexpr uint64_t kOffset = 1469598103934665603ull;

/// FNV-1a over 8-byte words (then the last bytes one by one): a picture is megabytes, read at every start.
uint64_t checksum(const void* data, size_t bytes) {
    uint64_t h = kOffset;
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * kPrime;
    }
    for (; i < bytes; i++) h = (h ^ p[i]) * kPrime;
    return h;
}

/// The same checksum over a payload that comes in pieces of any length.
class RunningChecksum {
public:
    // Splitting must not change the result, so words are counted from the payload's start, not the
    // piece's. With pieces of 5 and 11 bytes, the first leaves 5 held, the second gives 3 to
    // complete that word and its other 8 form the next.
    void add(const unsigned char* p, size_t bytes) {
        while (bytes > 0 && held_ > 0) {  // finish the word a piece before left open
            word_[held_++] = *p++, bytes--;
            if (held_ == 8) takeWord(word_), held_ = 0;
        }
        for (; bytes >= 8; p += 8, bytes -= 8) takeWord(p);
        for (; bytes > 0; bytes--) word_[held_++] = *p++;
    }
    // Folds the held bytes in singly, as checksum does with its tail, on a copy of the state.
    uint64_t value() const {
        uint64_t h = h_;
        for (int i = 0; i < held_; i++) h = (h ^ word_[i]) * kPrime;
        return h;
    }

private:
    void takeWord(const unsigned char* p) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h_ = (h_ ^ word) * kPrime;
    }
    uint64_t h_ = kOffset;
    unsigned char word_[8] = {};
    int held_ = 0;
};

/// Opens `path` and reads its header: true when it is a whole file of `label`'s kind and size, with the
/// stream at its payload.
bool openPayload(const std::string& path, const Label& label, std::ifstream& f, Header& h) {
    f.open(path, std::ios::binary);
    if (!f.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || std::memcmp(h.kind, label.kind, sizeof h.kind) != 0 ||
        h.a != label.a || h.b != label.b || h.bytes > kMaxPayload)
        return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // An exact match refuses both a truncated file and one with extra bytes at its end.
    return !ec && size == sizeof h + h.bytes;
}

}  // namespace

bool read(const std::string& path, const Label& label, const std::function<void*(size_t bytes)>& place) {
    std::ifstream f;
    Header h{};
    if (!openPayload(path, label, f, h)) return false;
    // The header and file size have already been checked here, so the caller is asked for no more
    // than the file holds.
    void* data = place(size_t(h.bytes));
    if (!data) return false;
    if (!f.read(static_cast<char*>(data), std::streamsize(h.bytes))) return false;
    return checksum(data, size_t(h.bytes)) == h.checksum;
}

bool read(const std::string& path, const Label& label, const std::function<void(const uint8_t* data, size_t bytes)>& take) {
    std::ifstream f;
    Header h{};
    if (!openPayload(path, label, f, h)) return false;
    RunningChecksum sum;
    std::vector<uint8_t> piece(size_t(64) << 10);
    for (uint64_t left = h.bytes; left > 0;) {
        // The last piece is shorter: 150000 bytes arrive as 65536, 65536 and 18928.
        const size_t n = size_t(std::min<uint64_t>(left, piece.size()));
        if (!f.read(reinterpret_cast<char*>(piece.data()), std::streamsize(n))) return false;
        sum.add(piece.data(), n);
        take(piece.data(), n);
        left -= n;
    }
    return sum.value() == h.checksum;
}

bool read(const std::string& path, const Label& label, std::vector<uint8_t>& payload) {
    // Filled apart from the caller's vector, which stays as it was when the read fails.
    std::vector<uint8_t> data;
    if (!read(path, label, [&](size_t bytes) {
            data.resize(bytes);
            return static_cast<void*>(data.data());
        }))
        return false;
    payload = std::move(data);
    return true;
}

void write(const std::string& path, const Label& label, const void* data, size_t bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // In the target's own folder, so the rename stays within one file system; the process id keeps
    // two running copies off each other's file.
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    std::memcpy(h.kind, label.kind, sizeof h.kind);
    h.a = label.a;
    h.b = label.b;
    h.bytes = bytes;
    h.checksum = checksum(data, bytes);
    bool ok = false;
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(&h), sizeof h);
        f.write(static_cast<const char*>(data), std::streamsize(bytes));
        // Buffered bytes may fail only when flushed, so success is judged after it. The block then
        // closes the stream before the rename.
        ok = bool(f.flush());
    }
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) std::filesystem::remove(tmp, ec);
}

std::string defaultDir() {
    // As for the data folder: a relative XDG_CACHE_HOME is invalid and is ignored.
    std::string dir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
        dir = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string h = home ? home : "";
        // An empty HOME counts as unset, and the password database is asked instead.
        if (h.empty())
            if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) h = pw->pw_dir;
        if (h.empty()) return "";
        dir = h + "/.cache";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + "/dicefuse";
}

std::string buildKey() {
    struct stat st {};
    if (stat("/proc/self/exe", &st) != 0) return "";
    // Nanoseconds tell apart two builds of equal size made within the same second.
    return std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace scenes::cache
