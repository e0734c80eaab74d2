#include "screens/camera_multi_resolution.h"

#include <cfenv>
#include <cmath>

#include "engine/object.h"
#include "engine/world.h"

void CameraMultiResolution::bindMethods(engine::MethodTable&) {}

int CameraMultiResolution::roundedRatioHundredths(int width, int height) {
    if (height <= 0) return 0;
    const float r = float(width) / float(height);
    // nearbyint rounds in the current mode, which is round-to-nearest-even unless someone changed it; say so
    // explicitly rather than trust it, since a tie (0.625) decides which rules apply.
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const float hundredths = std::nearbyint(r * 100.0f);
    std::fesetround(old);
    return int(hundredths);
}

void CameraMultiResolution::start() {
    scene_.cameraSize = world().camera().size;
    if (auto* c = canvas1.get()) scene_.canvas1 = c->matchWidthOrHeight;
    if (auto* c = canvas2.get()) scene_.canvas2 = c->matchWidthOrHeight;
    for (const auto& h : difficulty_Buttons) scene_.buttons.push_back(h.get() ? h.get()->position() : engine::Vec3{});
    fitted_ = true;
    fit();
}

void CameraMultiResolution::onScreenResize() {
    // Before its first fitting the scene's values are still there; start fits the size of that moment.
    if (!fitted_) return;
    world().camera().size = scene_.cameraSize;
    if (auto* c = canvas1.get()) c->matchWidthOrHeight = scene_.canvas1;
    if (auto* c = canvas2.get()) c->matchWidthOrHeight = scene_.canvas2;
    for (size_t i = 0; i < difficulty_Buttons.size() && i < scene_.buttons.size(); ++i)
        if (engine::Object* b = difficulty_Buttons[i].get()) b->setPosition(scene_.buttons[i]);
    fit();
}

void CameraMultiResolution::fit() {
    const engine::Screen& s = world().screen();
    const int rr = roundedRatioHundredths(s.width, s.height);
    world().log().info("screen " + std::to_string(s.width) + " x " + std::to_string(s.height) + ": ratio 0." +
                       (rr < 10 ? "0" : "") + std::to_string(rr));
    if (ISMainScreen) mainMenuFitting(rr);
    if (IsGamePlayScreen) boardFitting(rr);
}

namespace {
void setWeight(const engine::Handle<engine::CanvasScaler>& canvas, float weight) {
    // A canvas left empty in the scene is skipped by every rule.
    if (auto* c = canvas.get()) c->matchWidthOrHeight = weight;
}
}  // namespace

void CameraMultiResolution::mainMenuFitting(int rr) {
    world().screen().sleepTimeout = engine::Screen::kSystemSetting;
    if (rr == 75 || rr == 62 || rr == 60) setWeight(canvas1, 1);
    if (rr == 46 || rr == 48) {
        for (const auto& h : difficulty_Buttons) {
            engine::Object* b = h.get();
            if (!b) continue;
            engine::Vec3 p = b->position();
            p.y += 12;
            p.z = 0;
            b->setPosition(p);
        }
    }
}

void CameraMultiResolution::boardFitting(int rr) {
    // Rules in this order; a later one overwrites what an earlier one set.
    world().screen().sleepTimeout = engine::Screen::kNeverSleep;
    engine::Camera& cam = world().camera();
    if (rr == 48 || rr == 46 || rr == 50) {
        cam.size = kTallCameraSize;
        setWeight(canvas1, 0);
    }
    if (rr == 62) {
        cam.size = kTallCameraSize;
        setWeight(canvas1, 1);
    }
    if (rr == 46 || rr == 45 || rr == 47) {
        cam.size = kTallCameraSize;
        setWeight(canvas1, 0);
        setWeight(canvas2, 0);
    }
    if (rr == 63 || rr == 60 || rr == 75) {
        setWeight(canvas1, 0);
        setWeight(canvas2, 0);
    }
}
