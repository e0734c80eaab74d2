#include "backend/shared/texture_keys.h"

#include <algorithm>
#include <cmath>

#include "backend/shared/text_layout.h"

namespace backend {

std::pair<int, int> textureSize(bool background, float w, float h) {
    w = std::max(w, 1.0f), h = std::max(h, 1.0f);
    const double maxSide = background ? 2.0 * kMaxTextureSide : kMaxTextureSide;
    double k = 1.0;
    if (!background && double(w) * double(h) > kMaxTextureArea)
        k = std::sqrt(kMaxTextureArea / (double(w) * double(h)));
    if (double(std::max(w, h)) * k > maxSide) k = maxSide / double(std::max(w, h));
    return {std::max(1, int(std::lround(w * k))), std::max(1, int(std::lround(h * k)))};
}

TextKey textKey(const DrawItem& it) {
    return TextKey{it.text, textPixels(it), int(it.w), int(it.h), int(it.align) | int(it.fitWidth) << 4};
}

size_t screenBudget(int width, int height) {
    constexpr size_t kScreens = 3;
    return kScreens * size_t(std::max(width, 1)) * size_t(std::max(height, 1)) * 4;
}

bool ChangingTexts::changing(const DrawItem& it, const TextKey& key, uint64_t frame) {
    if (frame != frame_) frame_ = frame, atCentre_.clear();
    const long x = std::lround(it.cx), y = std::lround(it.cy);
    const int order = atCentre_[{x, y}]++;
    auto [at, fresh] = places_.try_emplace(Where{x, y, order});
    Place& p = at->second;
    if (fresh)
        p.key = key;
    else if (p.key != key)
        p.key = key, p.changed = frame;
    p.seen = frame;
    return p.changed != 0 && frame - p.changed < kQuietFrames;
}

void ChangingTexts::prune(uint64_t frame) {
    for (auto it = places_.begin(); it != places_.end();)
        it = it->second.seen != frame ? places_.erase(it) : std::next(it);
}

}  // namespace backend
