#pragma once
// The game's pictures, drawn by code: every sprite id the scenes name is rasterised here into an RGBA
// pixel buffer at the pixel size it is shown at, so the art is crisp at any window size and no image file
// is needed. Pure code: the window back end gets it as an engine::SpriteArt from main and uploads the
// buffers as textures; tests read the pixels.
//
// Ids (shared with the scene data): "die.1" … "die.7", "die.final", "cell", "cell.highlight",
// "board.frame", "theme.bg.0" … "theme.bg.3", "theme.circle.0" … "theme.circle.3", "holder", "panel",
// "button", "button.round", "icon.*", "badge.video", "badge.count", "confetti", "spark", "logo", and the
// application's icon "app.icon".
// Unknown ids draw as a plain rounded panel, so a typo in scene data shows as a grey box, not a hole.
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/sprite_art.h"

namespace scenes::art {

using Pixmap = engine::Pixmap;

/// Every id the art knows, in a stable order.
const std::vector<std::string>& spriteIds();
bool isKnown(const std::string& id);

/// Rasterises `id` at width × height pixels (each at least 1; at most 4096).
Pixmap draw(const std::string& id, int width, int height);

/// The art as the back end asks for it.
class ProceduralArt : public engine::SpriteArt {
public:
    Pixmap draw(const std::string& id, int width, int height) const override { return art::draw(id, width, height); }
    bool fillsScreen(const std::string& id) const override { return id.rfind("theme.bg.", 0) == 0; }
};

/// Face colour of a die value (1 … 7), and the pip colour chosen for contrast against it.
engine::Color dieFaceColor(int value);
engine::Color diePipColor(int value);
/// The final die's face colour.
engine::Color finalDieColor();

/// Where the pips of a value sit on a unit face (x right, y down, both 0 … 1). 7 has its own pattern:
/// two columns of three and one in the middle.
std::vector<engine::Vec2> pipLayout(int value);

/// Colours of the four themes: top and bottom of the background gradient, and the accent.
struct Theme {
    engine::Color top, bottom, accent;
};
constexpr int kThemeCount = 4;
Theme theme(int index);

/// WCAG contrast ratio of two opaque colours (1 … 21); the art keeps pips and glyphs at 3 or more.
float contrastRatio(const engine::Color& a, const engine::Color& b);

}  // namespace scenes::art
