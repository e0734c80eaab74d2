#pragma once
// What one frame shows, as a flat list in drawing order, in screen pixels. Built from the World's state
// alone (no SDL here), so the order and the geometry are tested without a window and a back end's renderer
// (SDL's in the window, a canvas in a browser) only has to paint the list.
//
// Drawing order, back to front:
//   1. widgets on negative layers (screen backgrounds), by layer;
//   2. sprites and particle effects, by sorting order;
//   3. widgets on layers 0 and up (the interface and its dialogs), by layer;
// ties keep creation order (objects in creation order, components in the order they were added).
// Only what is active in the hierarchy and enabled is drawn. Everything under a scroll view is clipped
// to the scroll view's rectangle.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/widgets.h"

namespace engine {
class World;
}

namespace backend {

struct ClipRect {
    float x = 0, y = 0, w = 0, h = 0;  ///< pixels, top left origin
};

struct DrawItem {
    enum class Kind {
        Sprite,  ///< `sprite` (procedural art id) stretched over the rectangle
        Fill,    ///< a plain rectangle of `color`
        Text,    ///< `text` laid out in the rectangle
    };
    Kind kind = Kind::Sprite;
    std::string sprite;
    std::string text;
    engine::Color color{1, 1, 1, 1};
    float cx = 0, cy = 0;  ///< centre, pixels from the top left
    float w = 0, h = 0;    ///< size in pixels (never negative; see flip)
    float angle = 0;       ///< degrees clockwise on screen
    bool flipX = false, flipY = false;
    float fontPx = 0;  ///< text: em size in pixels
    engine::Text::Align align = engine::Text::Align::Centre;
    bool fitWidth = false;  ///< text: shrunk to the box's width when one line is wider
    bool clipped = false;
    ClipRect clip;
};

/// Pixels per world unit for the world's camera and screen.
float pixelsPerUnit(engine::World& world);

/// Every visible thing of the world in drawing order.
std::vector<DrawItem> buildDrawList(engine::World& world);
/// The same, with the world's print (fingerprintOf) taken on the same walk.
std::vector<DrawItem> buildDrawList(engine::World& world, uint64_t& print);

/// A fingerprint of what the world shows, taken without making the list: a frame at rest asks it a dozen
/// times a second only to find nothing changed, and the list's strings, its sort and its copy were more than
/// half of that frame. Equal prints mean equal lists; it is not the same number as fingerprint() of the list.
uint64_t fingerprintOf(engine::World& world);

/// A fingerprint of what the list shows (positions to a quarter pixel): equal fingerprints on two frames
/// mean nothing on screen moved, so the window may skip drawing and rest.
uint64_t fingerprint(const std::vector<DrawItem>& items);

}  // namespace backend
