#pragma once
// What a back end's texture caches are keyed by, and the size a sprite's texture is made at. A sprite is
// rasterised at the pixel size it is shown at (crisp at any window size, copied without stretching where
// the renderer copies pixel for pixel), within limits: a background fills the screen and is allowed more;
// anything else is capped in area and side, and big soft pictures (dialog shades, glows) are stretched up a
// little by the filtering, which the eye does not see.
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "backend/shared/draw_list.h"

namespace backend {

/// Longest side of a texture in pixels (twice this for a background).
constexpr int kMaxTextureSide = 1024;
/// Largest area of a texture other than a background, in pixels.
constexpr double kMaxTextureArea = 512.0 * 512.0;

/// Sprite id, picture width and height, and the part of the picture the texture holds (x, y, width, height).
using SpriteKey = std::tuple<std::string, int, int, int, int, int, int>;
/// Text, pixel size, box width and height, and the alignment with whether it is fitted to the width.
using TextKey = std::tuple<std::string, int, int, int, int>;

/// Texture width and height for a sprite shown at w × h pixels: the same, capped. `background`: the
/// sprite fills the screen (engine::SpriteArt::fillsScreen).
std::pair<int, int> textureSize(bool background, float w, float h);

/// The key of a text item's texture: everything that changes its picture, nothing that only moves it.
TextKey textKey(const DrawItem& it);

/// Frees entries of a texture cache (a map whose values carry `used`, the frame last drawn, and `bytes`)
/// that no frame drew for more than `keepFrames`, until `bytes` is within `budget`; `free` lets the back
/// end's texture go. Entries still in use stay even over the budget: a screen shows what it shows.
template <class Cache, class Free>
void evictCold(Cache& cache, size_t& bytes, size_t budget, uint64_t frame, uint64_t keepFrames, Free free) {
    for (auto it = cache.begin(); it != cache.end() && bytes > budget;) {
        if (frame - it->second.used > keepFrames) {
            bytes -= it->second.bytes;
            free(it->second);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace backend
