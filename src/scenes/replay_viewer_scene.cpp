#include "scenes/replay_viewer_scene.h"

#include "engine/object.h"
#include "scenes/gameplay_scene.h"
#include "scenes/ui_kit.h"
#include "screens/replay_controls.h"

namespace scenes {

void buildReplayViewer(engine::World& w) {
    w.camera().size = ui::kCameraSize;
    constexpr int kLayer = 60;  // over whatever the replayed game shows
    engine::Object& root = w.createObject("ReplayControls");
    auto& controls = root.addComponent<ReplayControls>();

    engine::Object& strip = w.createObject("Strip", &root);
    strip.setLocalPosition({0, -4.3f, 0});
    ui::image(w, "Panel", &strip, "panel", {0, 0, 0}, {5.4f, 1.3f}, kLayer);
    ui::image(w, "Track", &strip, "slider.track", {0, 0.38f, 0}, {controls.trackWidth, 0.18f}, kLayer + 1);
    controls.progressFill =
        &ui::image(w, "Fill", &strip, "slider.fill", {0, 0.38f, 0}, {controls.trackWidth, 0.18f}, kLayer + 2);
    auto& pause = ui::iconButton(w, "PauseButton", &strip, "icon.pause", {-2.05f, -0.18f, 0}, 0.7f, kLayer + 1);
    pause.bind(controls, "PauseOrPlay");
    controls.pauseButton = &pause;
    struct Speed {
        const char* name;
        const char* label;
        int speed;
        float x;
    };
    for (const Speed& s : {Speed{"Speed1Button", "1x", 1, -0.95f}, Speed{"Speed2Button", "2x", 2, 0.0f},
                           Speed{"Speed4Button", "4x", 4, 0.95f}}) {
        auto& b = ui::button(w, s.name, &strip, "button", {s.x, -0.18f, 0}, {0.85f, 0.6f}, kLayer + 1, s.label, 0.28f);
        b.bind(controls, "SetSpeed", s.speed);
        controls.speedButtons.push_back(&b);
    }
    auto& back = ui::iconButton(w, "BackButton", &strip, "icon.back", {2.05f, -0.18f, 0}, 0.7f, kLayer + 1);
    back.bind(controls, "LeaveReplay");
    // "Paused" and "Replay finished" sit in the replayed board's world, in the strip between the board and the
    // tray, so they hide neither the final board nor the piece on offer.
    controls.statusBack = &ui::image(w, "StatusBack", nullptr, "panel", gapBelowBoard(), {3.0f, 0.44f}, kLayer);
    controls.status = &ui::text(w, "Status", nullptr, "", gapBelowBoard(), 0.27f, kLayer + 1);

    // A soft circle where the recorded finger is, in front of the game and behind the controls' strip.
    controls.fingerMark = &ui::image(w, "FingerMark", nullptr, "finger.mark", {0, 0, 0}, {0.9f, 0.9f}, kLayer - 1);
    controls.fingerMark->setEnabled(false);
}

}  // namespace scenes
