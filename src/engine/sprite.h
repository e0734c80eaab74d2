#pragma once
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

/// What the renderer draws for an object: a sprite by identifier, tinted, in a sorting order (higher on top).
/// Disabling the component hides the sprite.
class SpriteRenderer : public Component {
    ENGINE_COMPONENT(SpriteRenderer)
public:
    static void bindMethods(MethodTable&) {}
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::string s, int order = 0) : sprite(std::move(s)), sortingOrder(order) {}

    std::string sprite;
    Color color{1, 1, 1, 1};
    int sortingOrder = 0;
    /// Size of the sprite in local units before scaling.
    Vec2 size{1, 1};
};

}  // namespace engine
