// The window smoke test of the test ads: runs `dicefuse --screenshot` on a script that puts an ad on screen
// (SDL's offscreen video driver, the software renderer, the dummy audio driver; CTest sets them) and checks
// the picture:
//   rewarded   a rewarded video covers the whole screen (its backdrop at the corners and over the board),
//              with its "Test ad" badge, its countdown bar part filled, and its close button;
//   banner     a banner at its corner, at its size, with its "Test ad" badge, and the screen beside it clear.
//
// Where the views are and what colours they have is not written down here: the checker plays the same script
// on the headless back end with the same test-ad overlay (same seed, same fixed frames) and reads the views
// from that world, so the check follows the overlay's layout instead of copying it.
//
// usage: window_smoke_ads_check DICEFUSE SCRIPT OUT.png rewarded|banner [WINDOW_SCRIPT]
// WINDOW_SCRIPT (default SCRIPT) is what the window plays; giving it a script that shows another ad shows
// that the check can fail.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/script_driver.h"
#include "backend/headless/headless_runtime.h"
#include "backend/shared/png.h"
#include "smoke_pixels.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "platform/stand_in_ad_overlay.h"
#include "scenes/scenes.h"
#include "scenes/settings.h"

namespace {

using smoke::check;
using smoke::dist;
using smoke::mean;
using smoke::Rgb;
using smoke::show;

constexpr int kWidth = 540, kHeight = 960;


/// A widget's rectangle in the window's pixels.
struct Rect {
    float x0, y0, x1, y1;
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
};

/// The world of the headless run of the same script, with the window's overlay, mapped to the window.
class Expected {
public:
    explicit Expected(const std::string& scriptPath) : rt_("", 1) {
        engine::World& w = rt_.world();
        scenes::installPlatformServices(w, scenes::Services::Headless);
        scenes::installStandInAdOverlay(w);
        registerScenes(w);
        std::ostringstream out, err;
        app::ScriptDriver driver(w, [this] { rt_.step(); }, out);
        std::ifstream in(scriptPath);
        if (driver.run(in, err) != 0) {
            std::cout << "FAIL  the script does not run headless: " << err.str();
            std::exit(1);
        }
        rt_.advance(0.5);  // the window run goes as much further (--after)
        window_ = w.screen();
        window_.width = kWidth, window_.height = kHeight;
        overlay_ = w.run().get<platform::StandInAdOverlay::PerRun>().live.get();
        if (!overlay_) {
            std::cout << "FAIL  the headless run has no test-ad overlay\n";
            std::exit(1);
        }
    }

    platform::StandInAdOverlay& overlay() { return *overlay_; }

    Rect rect(const engine::Object& o, engine::Vec2 size) {
        engine::World& w = rt_.world();
        const engine::Vec2 c = w.camera().worldToScreen(window_, o.position());
        const float ppu = float(kHeight) / (2 * w.camera().size);
        const engine::Vec3 s = o.lossyScale();
        const float hw = std::fabs(size.x * s.x) * ppu / 2, hh = std::fabs(size.y * s.y) * ppu / 2;
        return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
    }
    /// The rectangle and colour of the image on `view`'s child `name` (or on `view` itself when empty).
    bool image(engine::Object* view, const char* name, Rect& r, engine::Color& colour) {
        engine::Object* o = view && *name ? view->findChild(name) : view;
        auto* img = o ? o->getComponent<engine::Image>() : nullptr;
        if (!img) return false;
        r = rect(*o, img->size);
        colour = img->color;
        return true;
    }

private:
    engine::HeadlessRuntime rt_;
    engine::Screen window_;
    platform::StandInAdOverlay* overlay_ = nullptr;
};

void checkRewarded(const backend::Image& img, Expected& e) {
    const auto& shown = e.overlay().fullScreen();
    check(shown.size() == 1 && shown.back().rewarded, "the headless run shows one rewarded video");
    if (shown.size() != 1) return;
    engine::Object* view = shown.back().view.get();
    Rect r{};
    engine::Color backdrop{}, badge{}, progress{}, track{};
    if (!e.image(view, "Backdrop", r, backdrop) || !e.image(view, "Badge", r, badge)) {
        check(false, "the video has its backdrop and badge");
        return;
    }
    // The backdrop at the four corners' insides and at both sides of the middle, over the board's edges.
    const float spots[][2] = {{0.08f, 0.12f}, {0.92f, 0.2f}, {0.08f, 0.96f}, {0.92f, 0.96f}, {0.05f, 0.45f},
                              {0.95f, 0.62f}};
    for (const auto& s : spots) {
        const Rgb c = mean(img, s[0] * kWidth, s[1] * kHeight, 2);
        check(dist(c, backdrop) < 0.06f, "the video's backdrop covers (" + std::to_string(int(s[0] * kWidth)) + ", " +
                                             std::to_string(int(s[1] * kHeight)) + "): " + show(c));
    }
    // The badge's colour shows at its top-left inside, clear of its "Test ad" text.
    const Rgb b = mean(img, r.x0 + 5, r.y0 + 4, 1);
    check(dist(b, badge) < 0.08f, "the \"Test ad\" badge shows in its colour: " + show(b));
    Rect bar{}, rest{};
    if (e.image(view, "Progress", bar, progress) && e.image(view, "Track", rest, track)) {
        const Rgb played = mean(img, bar.x0 + 3, bar.cy(), 1);
        const Rgb ahead = mean(img, rest.x1 - 4, rest.cy(), 1);
        check(dist(played, progress) < 0.08f, "the countdown bar is filled where the video has played: " + show(played));
        check(dist(ahead, progress) > 0.3f, "and not where it has still to play: " + show(ahead));
    } else {
        check(false, "the video has its countdown bar");
    }
    engine::Object* close = view ? view->findChild("CloseButton") : nullptr;
    auto* button = close ? close->getComponent<engine::Button>() : nullptr;
    if (button) {
        const Rect cr = e.rect(*close, button->size);
        const Rgb c = mean(img, cr.x0 + 6, cr.cy(), 1);
        check(dist(c, backdrop) > 0.2f, "the close button shows over the backdrop: " + show(c));
    } else {
        check(false, "the video has a close button");
    }
}

void checkBanner(const backend::Image& img, Expected& e) {
    const auto& banners = e.overlay().banners();
    check(banners.size() == 1, "the headless run shows one banner (" + std::to_string(banners.size()) + ")");
    if (banners.empty()) return;
    engine::Object* view = banners[0].get();
    Rect r{}, br{};
    engine::Color face{}, badge{};
    if (!e.image(view, "", r, face) || !e.image(view, "Badge", br, badge)) {
        check(false, "the banner has its face and badge");
        return;
    }
    check(std::fabs(r.x0) < 1 && std::fabs(r.y1 - kHeight) < 1, "the banner sits in the bottom-left corner");
    // Its face at its four inside corners (clear of its texts), its badge, and the screen beside and above it.
    const float in = 3;
    const float corners[][2] = {{r.x0 + in, r.y0 + in}, {r.x1 - in, r.y0 + in}, {r.x1 - in, r.y1 - in}};
    for (const auto& p : corners) {
        const Rgb c = mean(img, p[0], p[1], 1);
        check(dist(c, face) < 0.06f, "the banner's face shows at (" + std::to_string(int(p[0])) + ", " +
                                         std::to_string(int(p[1])) + "): " + show(c));
    }
    const Rgb bc = mean(img, br.x0 + 4, br.y0 + 3, 1);
    check(dist(bc, badge) < 0.08f, "the \"Test ad\" badge shows in its colour: " + show(bc));
    const Rgb beside = mean(img, r.x1 + 8, r.cy(), 2);
    const Rgb above = mean(img, r.cx(), r.y0 - 8, 2);
    check(dist(beside, face) > 0.3f, "the screen right of the banner is not the banner: " + show(beside));
    check(dist(above, face) > 0.3f, "nor above it: " + show(above));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: window_smoke_ads_check DICEFUSE SCRIPT OUT.png rewarded|banner [WINDOW_SCRIPT]\n";
        return 2;
    }
    const std::string bin = argv[1], script = argv[2], png = argv[3], mode = argv[4];
    const std::string windowScript = argc == 6 ? argv[5] : script;
    if (mode != "rewarded" && mode != "banner") {
        std::cerr << "window_smoke_ads_check: the mode is rewarded or banner\n";
        return 2;
    }
    backend::Image img;
    if (!smoke::takeScreenshot(bin, windowScript, png, img)) return 1;
    check(img.width == kWidth && img.height == kHeight,
          "the screenshot is 540 x 960 (" + std::to_string(img.width) + " x " + std::to_string(img.height) + ")");
    if (img.width != kWidth || img.height != kHeight) return 1;

    Expected expected(script);
    if (mode == "rewarded")
        checkRewarded(img, expected);
    else
        checkBanner(img, expected);
    std::cout << (smoke::failures ? "window smoke test of the test ads failed\n" : "window smoke test of the test ads passed\n");
    return smoke::failures ? 1 : 0;
}
