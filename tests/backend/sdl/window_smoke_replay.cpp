// The window smoke test of watching a record: the bot plays one hard game into a records folder, the window
// watches its best record (`dicefuse --replay FILE --screenshot`) until a moment when the recorded finger is
// down, and the picture must show the progress bar filled as far as the replay is, and the finger mark where
// the headless viewer says the finger is (and not where it is not).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "replay/replay_run.h"
#include "app/replay_viewer.h"
#include "backend/shared/png.h"
#include "scenes/scenes.h"
#include "screens/replay_controls.h"
#include "smoke_pixels.h"

namespace fs = std::filesystem;
using smoke::check;
using smoke::mean;
using smoke::Rgb;

namespace {

float lightest(const Rgb& c) { return std::min({c.r, c.g, c.b}); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: window_smoke_replay_check DICEFUSE OUT.png\n";
        return 2;
    }
    const std::string bin = argv[1], png = argv[2];
    const fs::path records = fs::path(png).parent_path() / "window_smoke_replay.records";
    fs::remove_all(records);
    std::ostringstream out, err;
    check(app::autoplayCommand({"--mode", "3", "--games", "1", "--seed", "7", "--records", records.string()},
                               registerScenes, out, err) == 0,
          "the bot plays a recorded game");
    const std::string file = (records / "best-mode3.rec").string();
    std::string why;
    std::optional<GameRecord> record = replay::readRecordFile(file, why);
    check(bool(record), "its best record reads back " + why);
    if (!record) return 1;

    // Headless, the same viewer finds the first moment after ten seconds with the finger down.
    app::ReplayViewer viewer(*record, registerScenes);
    const ReplayControls::View& view = ReplayControls::view(viewer.controls());
    int frames = 0;
    while (frames < 600 || !view.fingerDown) {
        viewer.frame();
        ++frames;
        if (view.finished) break;
    }
    check(view.fingerDown, "the headless viewer finds the finger down after frame " + std::to_string(frames));
    engine::Screen window = viewer.replay().screen();
    window.width = 540, window.height = 960;
    const engine::Camera& cam = viewer.replay().camera();
    const engine::Vec2 finger = cam.worldToScreen(window, view.finger);
    const float ppu = 960.0f / (2 * cam.size);

    std::remove(png.c_str());
    std::ostringstream cmd;
    cmd << std::setprecision(17) << "\"" << bin << "\" --replay \"" << file << "\" --screenshot \"" << png << "\" --after "
        << double(frames) / 60.0;
    check(std::system(cmd.str().c_str()) == 0, "dicefuse --replay --screenshot exits with 0");
    backend::Image img;
    std::string readWhy;
    if (!backend::readPng(png, img, readWhy) || img.width != 540 || img.height != 960) {
        check(false, "the screenshot is a 540 x 960 PNG " + readWhy);
        return 1;
    }

    // The finger mark: a bright rim of 0.36 of its 0.9 units (at the controls' scale of the camera) around
    // the finger; the same ring on the mirrored side of the board shows no such rim.
    const float radius = 0.36f * 0.9f * (cam.size / 5.0f) * ppu;
    auto ring = [&](float cx, float cy) {
        float sum = 0;
        for (int i = 0; i < 16; ++i) {
            const float a = float(i) * 3.14159265f / 8;
            sum += lightest(mean(img, cx + radius * std::cos(a), cy + radius * std::sin(a), 1));
        }
        return sum / 16;
    };
    const float onFinger = ring(finger.x, finger.y);
    const float elsewhere = ring(540 - finger.x, 960 - finger.y);
    check(onFinger > 0.7f, "a bright rim around the finger at (" + std::to_string(int(finger.x)) + ", " +
                               std::to_string(int(finger.y)) + "): " + std::to_string(onFinger));
    check(elsewhere < onFinger - 0.2f, "no such rim elsewhere: " + std::to_string(elsewhere));

    // The progress bar: the track spans 4.8 of the strip's units at y -4.3 + 0.38 of the camera's 5; its
    // fill is the green of the sliders up to the replay's progress and the dark track after it.
    const float k = cam.size / 5.0f;
    const float barY = cam.worldToScreen(window, {cam.position.x, cam.position.y + (-4.3f + 0.38f) * k, 0}).y;
    const float left = 270 - 2.4f * k * ppu, width = 4.8f * k * ppu;
    const float edge = left + width * view.progress;
    const Rgb filled = mean(img, edge - 12, barY, 1), unfilled = mean(img, edge + 12, barY, 1);
    check(filled.g > filled.r + 0.15f, "green fill before the progress mark at x " + std::to_string(int(edge)) + " " +
                                           smoke::show(filled));
    check(unfilled.g < filled.g - 0.2f, "the dark track after it " + smoke::show(unfilled));
    fs::remove_all(records);
    return smoke::failures ? 1 : 0;
}
