/*
 * Checks a region against its picture before making a sprite of it.
 */
#include "social/image_utils.h"

Sprite ImageUtils::CreateSprite(const platform::Picture& texture, SpriteRect rect, engine::Vec2 pivot) {
    // Touching the edge is allowed: 100 x 100 from 0, 0 fits a 100 x 100 picture but not one 99
    // wide.
    const bool fits = !texture.sprite.empty() && rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
                      rect.x + rect.width <= float(texture.width) && rect.y + rect.height <= float(texture.height);
    if (!fits) return {};
    return {texture.sprite, rect, pivot};
}
