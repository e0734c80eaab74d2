#include "scenes/how_to_play_hints.h"

#include <initializer_list>
#include <string>

#include "engine/object.h"
#include "game/game_manager.h"
#include "scenes/gameplay_scene.h"
#include "scenes/ui_kit.h"
#include "screens/how_to_play.h"

namespace scenes {

namespace {

using engine::Object;
using engine::Vec3;

/// One hint: its strip and lines of words at `at`, and its arrow at `arrowAt` turned by `degrees`
/// (0 points up, 180 down).
Object& hint(engine::World& w, Object& parent, const char* name, Vec3 at, std::initializer_list<const char*> lines,
             Vec3 arrowAt, float degrees) {
    const int layer = HowToPlay::kLayer;
    Object& h = w.createObject(name, &parent);
    const float lineGap = 0.36f;
    const float height = lineGap * float(lines.size()) + 0.26f;
    ui::image(w, "Strip", &h, "panel", at, {5.6f, height}, layer, {0.06f, 0.06f, 0.12f, 0.82f});
    float y = at.y + lineGap * float(lines.size() - 1) / 2;
    for (const char* line : lines) {
        auto& t = ui::text(w, "Words", &h, line, {at.x, y, 0}, 0.26f, layer + 1);
        t.size = {5.4f, lineGap};
        y -= lineGap;
    }
    Object& pointer = w.createObject("Pointer", &h);
    pointer.setLocalPosition(arrowAt);
    pointer.setLocalEuler({0, 0, degrees});
    ui::image(w, "Arrow", &pointer, "hint.arrow", {0, 0, 0}, {0.46f, 0.46f}, layer + 1);
    h.setActive(false);
    return h;
}

}  // namespace

void addHowToPlay(engine::World& w, GameManager& gm) {
    Object& root = w.createObject("HowToPlay");
    auto& how = root.addComponent<HowToPlay>();
    how.game = &gm;
    const Vec3 holder = holderPosition();
    // The strips sit below the holder and its buttons' labels, covering no cell and no control; the arrows
    // point up at the piece from under the holder, or at the board from the gap between it and the holder.
    const Vec3 strip{0, holder.y - 1.42f, 0};
    const Vec3 underPiece{0, holder.y - 0.66f, 0};
    const Vec3 underBoard{0, holder.y + 1.05f, 0};
    how.hints[HowToPlay::Drag] = &hint(w, root, "HintDrag", strip, {"Drag a die onto the board"}, underPiece, 0);
    how.hints[HowToPlay::Merge] =
        &hint(w, root, "HintMerge", strip, {"3 or more equal dice that touch", "merge into the next value"},
              underBoard, 0);
    how.hints[HowToPlay::Turn] = &hint(w, root, "HintTurn", strip, {"Tap a pair to turn it"}, underPiece, 0);
}

}  // namespace scenes
