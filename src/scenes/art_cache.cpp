/*
 * Serves sprite pictures from files on disk and falls back to the wrapped art when a file is
 * absent or does not fit. Both draw paths start from keptPath, where an empty path means the disk
 * is bypassed. A miss in draw rasterises the picture and hands it to keep, which makes room before
 * writing. Successful reads refresh the file's time, and keep picks its victim by that time, so
 * the two must change together.
 */
#include "scenes/art_cache.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "scenes/cache_file.h"

namespace scenes {
namespace {

constexpr cache::Label label(int width, int height) { return {{'a', 'r', 't', ' '}, uint32_t(width), uint32_t(height)}; }

/// Sprite ids are letters, digits, dots and dashes; anything else becomes an underscore in the file name.
std::string fileName(const std::string& id, int width, int height) {
    // Replacing separators such as '/' keeps the name inside the folder; "die.1" at 120 by 90
    // becomes "die.1-120x90.px".
    std::string name;
    for (char c : id) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
    return name + "-" + std::to_string(width) + "x" + std::to_string(height) + ".px";
}

}  // namespace

KeptArt::KeptArt(const engine::SpriteArt& art, std::string cacheDir, std::string buildKey) : art_(art) {
    if (!cacheDir.empty() && !buildKey.empty()) folder_ = cacheDir + "/art-" + buildKey;
}

std::string KeptArt::keptPath(const std::string& id, int width, int height) const {
    // The limit is on area, not on sides: 48x48 (2304) and 200x12 (2400) are kept, 47x48 (2256) is
    // not.
    if (folder_.empty() || long(width) * long(height) < kMinKeptPixels) return "";
    return folder_ + "/" + fileName(id, width, height);
}

engine::Pixmap KeptArt::draw(const std::string& id, int width, int height) const {
    const std::string path = keptPath(id, width, height);
    if (path.empty()) return art_.draw(id, width, height);
    engine::Pixmap px;
    if (cache::read(path, label(width, height), px.rgba) && px.rgba.size() == size_t(width) * size_t(height) * 4) {
        px.width = width;
        px.height = height;
        // A failure to set the time is ignored, since the pixels are already good.
        std::error_code ec;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
        return px;
    }
    px = art_.draw(id, width, height);
    keep(path, px);
    return px;
}

engine::Pixmap KeptArt::drawPart(const std::string& id, int width, int height, int x, int y, int w, int h) const {
    const std::string path = keptPath(id, width, height);
    // Only a part lying wholly inside the picture is cut from the file, which keeps the copy below
    // within its buffer.
    if (!path.empty() && x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= width && y + h <= height) {
        engine::Pixmap part{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
        const size_t rowBytes = size_t(width) * 4, from = size_t(x) * 4, partBytes = size_t(w) * 4;
        size_t at = 0;  // bytes of the whole picture handed over so far
        const bool whole = cache::read(path, label(width, height), [&](const uint8_t* data, size_t bytes) {
            // Of each row of the part, the bytes of this piece that fall in it.
            for (size_t end = at + bytes; at < end;) {
                // Pieces may end mid-row. With width 100, x 10, w 20 and y 0, a piece ending at
                // byte 460 gives row 1 its columns 40 to 60; the next starts at column 60 and
                // copies up to 120.
                const size_t row = at / rowBytes, col = at % rowBytes;
                const size_t rowEnd = std::min(end, row * rowBytes + rowBytes);
                if (row >= size_t(y) && row < size_t(y + h)) {
                    const size_t lo = std::max(col, from), hi = std::min(col + (rowEnd - at), from + partBytes);
                    if (lo < hi)
                        std::copy(data + (lo - col), data + (hi - col),
                                  part.rgba.begin() + long((row - size_t(y)) * partBytes + (lo - from)));
                }
                data += rowEnd - at;
                at = rowEnd;
            }
        });
        // A short file leaves rows unfilled, so the part counts only if every byte arrived.
        if (whole && at == rowBytes * size_t(height)) {
            std::error_code ec;
            std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
            return part;
        }
    }
    return engine::SpriteArt::drawPart(id, width, height, x, y, w, h);
}

void KeptArt::keep(const std::string& path, const engine::Pixmap& px) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder(folder_);
    if (!othersRemoved_) {
        // Set before the loop, so the sweep is tried once per object even if it fails.
        othersRemoved_ = true;
        for (const auto& e : fs::directory_iterator(folder.parent_path(), ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("art-", 0) == 0 && e.path() != folder) fs::remove_all(e.path(), ec);
        }
    }
    int kept = 0;
    fs::path oldest;
    fs::file_time_type oldestTime{};
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (e.path().extension() != ".px") continue;
        ++kept;
        const auto t = e.last_write_time(ec);
        if (oldest.empty() || t < oldestTime) oldest = e.path(), oldestTime = t;
    }
    // Removing before the write holds the count at 96 when a new picture is added.
    if (kept >= kMaxKept) fs::remove(oldest, ec);
    cache::write(path, label(px.width, px.height), px.rgba.data(), px.rgba.size());
}

}  // namespace scenes
