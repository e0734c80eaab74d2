#pragma once
// Turning a fetched picture into a sprite. A sprite is a region of a picture with a pivot; the image
// widgets show it by the picture's sprite id (our pictures are drawn whole from their id).
#include <string>

#include "engine/math.h"
#include "platform/social_network.h"

/// A region of a picture, in the picture's pixels, from its lower-left corner.
struct SpriteRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct Sprite {
    std::string texture;  ///< the picture's sprite id; empty for the empty sprite
    SpriteRect rect;
    engine::Vec2 pivot;
    bool empty() const { return texture.empty(); }
};

class ImageUtils {
public:
    /// The `rect` region of `texture` with `pivot`. When that cannot be made (no picture, an empty or
    /// outside region) the empty sprite: no texture, zero rectangle, zero pivot.
    static Sprite CreateSprite(const platform::Picture& texture, SpriteRect rect, engine::Vec2 pivot);
};
