#pragma once
// What a back end's texture caches are keyed by, and the size a sprite's texture is made at. A sprite is
// rasterised at the pixel size it is shown at (crisp at any window size, copied without stretching where
// the renderer copies pixel for pixel), within limits: a background fills the screen and is allowed more;
// anything else is capped in area and side, and big soft pictures (dialog shades, glows) are stretched up a
// little by the filtering, which the eye does not see.
#include <cstddef>
#include <cstdint>
#include <map>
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

/// Bytes of cold textures (none drawn for a while) a back end's cache may keep on a screen of `width` ×
/// `height` pixels: a few screens' worth, so that going back to a screen just left costs no drawing, while
/// what a long game leaves behind (every size a die was shown at, every dialog opened) does not pile up.
/// Textures in use stay whatever they weigh: a screen shows what it shows.
size_t screenBudget(int width, int height);

/// Tells the texts whose words keep changing (a score counting up point by point, a countdown, a score
/// swelling before each point) from the ones that hold still. A text that changed in the last few frames is
/// drawn from a texture made for that frame only: cached, every value a score passes through would hold a
/// texture of its own until the cache filled. A label that holds still is cached from the first frame.
///
/// A text is told by where it is drawn, its centre to the pixel (the same place from frame to frame while it
/// counts or swells), and, of texts drawn at one centre in a frame, by their order there.
class ChangingTexts {
public:
    /// Frames a place's text must hold still before it is cached.
    static constexpr uint64_t kQuietFrames = 30;

    /// Called for each text item of frame `frame` (frames counted up by the caller, from 1), in drawing order:
    /// true when the text shown at its place changed during the last kQuietFrames frames.
    bool changing(const DrawItem& it, const TextKey& key, uint64_t frame);
    /// Forgets the places frame `frame` drew no text at (called after each frame): a text shown again
    /// later is a new one.
    void prune(uint64_t frame);
    size_t places() const { return places_.size(); }

private:
    struct Place {
        TextKey key;
        uint64_t seen = 0;     ///< last frame a text was drawn here
        uint64_t changed = 0;  ///< last frame its words (or size) changed, 0 for never
    };
    /// The centre in whole pixels, and the order among texts of one frame at that centre.
    using Where = std::tuple<long, long, int>;
    std::map<Where, Place> places_;
    std::map<std::pair<long, long>, int> atCentre_;  // texts drawn at each centre in frame `frame_` so far
    uint64_t frame_ = 0;
};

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

/// Frees every entry of a texture cache that the frame `frame` did not draw (the scene they belonged to is
/// gone; what the new one shows stays).
template <class Cache, class Free>
void evictUnused(Cache& cache, size_t& bytes, uint64_t frame, Free free) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.used != frame) {
            bytes -= it->second.bytes;
            free(it->second);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace backend
