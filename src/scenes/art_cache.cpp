#include "scenes/art_cache.h"

#include <cctype>
#include <filesystem>

#include "scenes/cache_file.h"

namespace scenes {
namespace {

constexpr cache::Label label(int width, int height) { return {{'a', 'r', 't', ' '}, uint32_t(width), uint32_t(height)}; }

/// Sprite ids are letters, digits, dots and dashes; anything else becomes an underscore in the file name.
std::string fileName(const std::string& id, int width, int height) {
    std::string name;
    for (char c : id) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
    return name + "-" + std::to_string(width) + "x" + std::to_string(height) + ".px";
}

}  // namespace

KeptArt::KeptArt(const engine::SpriteArt& art, std::string cacheDir, std::string buildKey) : art_(art) {
    if (!cacheDir.empty() && !buildKey.empty()) folder_ = cacheDir + "/art-" + buildKey;
}

std::string KeptArt::keptPath(const std::string& id, int width, int height) const {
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
        std::error_code ec;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
        return px;
    }
    px = art_.draw(id, width, height);
    keep(path, px);
    return px;
}

void KeptArt::keep(const std::string& path, const engine::Pixmap& px) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder(folder_);
    if (!othersRemoved_) {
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
    if (kept >= kMaxKept) fs::remove(oldest, ec);
    cache::write(path, label(px.width, px.height), px.rgba.data(), px.rgba.size());
}

}  // namespace scenes
