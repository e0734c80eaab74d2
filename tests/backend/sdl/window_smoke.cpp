// The window smoke test: runs `dicefuse --screenshot` on a scripted drop (SDL's offscreen video driver,
// the software renderer, the dummy audio driver; CTest sets them) and checks the picture: its size, the
// board's cells where the board scene puts them, and a die of the dropped value's colour on the cell the
// script dropped it on, and no die anywhere else.
//
// Where things are is not written down here: the checker plays the same script on the headless back end
// (same seed, same fixed frames) and reads the cells' positions and dice from that world, so the check
// follows the board scene's layout instead of copying it.
//
// usage: window_smoke_check DICEFUSE SCRIPT OUT.png [WINDOW_SCRIPT]
// WINDOW_SCRIPT (default SCRIPT) is what the window plays; giving it a different drop shows that the check
// can fail.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_driver.h"
#include "backend/headless/headless_runtime.h"
#include "backend/shared/png.h"
#include "smoke_pixels.h"
#include "board/dice_cells.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "game/game_manager.h"
#include "scenes/art.h"
#include "scenes/scenes.h"
#include "scenes/settings.h"

namespace {

using smoke::check;
using smoke::dist;
using smoke::mean;
using smoke::Rgb;

struct Cell {
    int index;
    float cx, cy;     // centre, pixels
    float spacing;    // distance to the next cell, pixels
    int die;          // value of the die on it, 0 when free
    float diePixels;  // side of that die's sprite, pixels
};

float brightness(const Rgb& c) { return (c.r + c.g + c.b) / 3; }
/// The die value whose face colour is nearest, and how near.
int nearestDie(const Rgb& c, float& d) {
    int best = 0;
    for (int v = 1; v <= 7; v++) {
        const float dv = dist(c, scenes::art::dieFaceColor(v));
        if (!best || dv < d) best = v, d = dv;
    }
    return best;
}

/// The board as the headless run of the same script leaves it, mapped to a 540 x 960 window.
std::vector<Cell> expectedBoard(const std::string& scriptPath) {
    engine::HeadlessRuntime rt("", 1);
    registerScenes(rt.world());
    std::ostringstream out;
    app::ScriptDriver driver(rt.world(), [&rt] { rt.step(); }, out);
    std::ifstream in(scriptPath);
    std::ostringstream err;
    if (driver.run(in, err) != 0) {
        std::cout << "FAIL  the script does not run headless: " << err.str();
        std::exit(1);
    }
    // The window run goes the same number of frames further (--after).
    rt.advance(0.5);
    engine::World& w = rt.world();
    engine::Screen window = w.screen();
    window.width = 540, window.height = 960;
    const float ppu = 960.0f / (2 * w.camera().size);
    std::vector<Cell> cells;
    auto* gm = w.findComponent<GameManager>();
    if (!gm) return cells;
    const auto& list = gm->GridAll_CellsObjList;
    for (size_t k = 0; k < list.size(); k++) {
        engine::Object* cell = list[k].get();
        if (!cell) continue;
        const engine::Vec2 px = w.camera().worldToScreen(window, cell->position());
        Cell c{int(k), px.x, px.y, 0, 0, 0};
        if (engine::Object* die = cell->child(0))
            if (auto* dc = die->getComponent<DiceCells>()) {
                c.die = dc->DiceNumber;
                if (auto* s = die->getComponent<engine::SpriteRenderer>())
                    c.diePixels = s->size.x * std::fabs(die->lossyScale().x) * ppu;
            }
        cells.push_back(c);
    }
    // Cells 0 and 1 are neighbours in the bottom row: their distance is the board's spacing.
    const float spacing = cells.size() > 1 ? std::fabs(cells[1].cx - cells[0].cx) : 0;
    for (auto& c : cells) c.spacing = spacing;
    return cells;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: window_smoke_check DICEFUSE SCRIPT OUT.png [WINDOW_SCRIPT]\n";
        return 2;
    }
    const std::string bin = argv[1], script = argv[2], png = argv[3];
    const std::string windowScript = argc == 5 ? argv[4] : script;
    backend::Image img;
    if (!smoke::takeScreenshot(bin, windowScript, png, img)) return 1;
    check(img.width == 540 && img.height == 960,
          "the screenshot is 540 x 960 (" + std::to_string(img.width) + " x " + std::to_string(img.height) + ")");
    if (img.width != 540 || img.height != 960) return 1;

    const std::vector<Cell> cells = expectedBoard(script);
    check(cells.size() == 25, "the headless run shows the 5 x 5 board (" + std::to_string(cells.size()) + " cells)");
    int dice = 0;
    for (auto& c : cells) dice += c.die != 0;
    check(dice == 1 && cells.size() > 12 && cells[12].die == 4, "the script left one die, a 4 on cell 12");

    // Every cell shows as a lighter tile than the board's frame between the tiles.
    int cellsSeen = 0;
    float least = 1;
    const int side = int(std::lround(std::sqrt(double(cells.size()))));
    for (const auto& c : cells) {
        const float inset = c.spacing * 0.36f;  // inside the tile, clear of a die
        const Rgb tile = mean(img, c.cx - inset, c.cy, 2);
        // The frame between this tile and its neighbour towards the board's middle (the board's own rim
        // is lighter than the frame inside it).
        const float towardsMiddle = c.index % side < side / 2 ? 0.5f : -0.5f;
        const Rgb gap = mean(img, c.cx + c.spacing * towardsMiddle, c.cy - inset, 1);
        least = std::min(least, brightness(tile) - brightness(gap));
        if (brightness(tile) > brightness(gap) + 0.03f)
            cellsSeen++;
        else
            std::cout << "      cell " << c.index << " at (" << c.cx << ", " << c.cy << "): tile " << brightness(tile)
                      << ", frame " << brightness(gap) << "\n";
    }
    check(cellsSeen == int(cells.size()),
          "every cell shows as a tile (" + std::to_string(cellsSeen) + " of " + std::to_string(cells.size()) +
              ", least lighter than the frame by " + std::to_string(least) + ")");

    // The die's face, between its pips (below the middle, clear of the gloss on its upper half), has its
    // value's colour; free cells show no die.
    for (const auto& c : cells) {
        const float dieSide = c.die ? c.diePixels : c.spacing * 0.7f;
        const Rgb face = mean(img, c.cx, c.cy + dieSide * 0.13f, 2);
        float d = 0;
        const int v = nearestDie(face, d);
        if (c.die) {
            check(v == c.die && d < 0.3f, "cell " + std::to_string(c.index) + " shows a die of colour " +
                                              std::to_string(c.die) + " (nearest " + std::to_string(v) +
                                              ", off by " + std::to_string(d) + ")");
        } else if (v != 7 && d < 0.25f) {
            check(false, "cell " + std::to_string(c.index) + " shows no die (looks like a " + std::to_string(v) + ")");
        }
    }
    std::cout << (smoke::failures ? "window smoke test failed\n" : "window smoke test passed\n");
    return smoke::failures ? 1 : 0;
}
