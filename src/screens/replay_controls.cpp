#include "screens/replay_controls.h"

#include <algorithm>

#include "engine/object.h"

void ReplayControls::bindMethods(engine::MethodTable& t) {
    t.add("SetSpeed", &ReplayControls::SetSpeed);
    t.add("PauseOrPlay", &ReplayControls::PauseOrPlay);
    t.add("LeaveReplay", &ReplayControls::LeaveReplay);
}

void ReplayControls::SetSpeed(int speed) {
    // Only the three speeds the buttons offer: anything else would be a step count nobody chose.
    if (speed == 1 || speed == 2 || speed == 4) view(world()).speed = speed;
}

void ReplayControls::PauseOrPlay() { view(world()).paused = !view(world()).paused; }

void ReplayControls::LeaveReplay() { view(world()).leave = true; }

void ReplayControls::update() {
    if (world().backPressed()) LeaveReplay();
    for (const engine::KeyPress& k : world().keysPressed()) {
        if (k.code != engine::KeyPress::Code::Char) continue;
        if (k.ch == ' ') PauseOrPlay();
        else if (k.ch == '1' || k.ch == '2' || k.ch == '4') SetSpeed(k.ch - '0');
    }
}

void ReplayControls::show() {
    const View& v = view(world());
    fingerAlpha_ = v.fingerDown ? 1.0f : std::max(0.0f, fingerAlpha_ - world().time().delta / kFadeSeconds);
    // The viewer lends this world the replayed game's camera, so the finger mark lands on what it touched;
    // the bar and the buttons keep their place at the bottom and their size on screen.
    const engine::Camera& cam = world().camera();
    const float k = cam.size / 5.0f;
    gameObject().setPosition({cam.position.x, cam.position.y, 0});
    gameObject().setLocalScale({k, k, 1});
    if (auto* fill = progressFill.get()) {
        const float width = trackWidth * std::clamp(v.progress, 0.0f, 1.0f);
        fill->size.x = width;
        engine::Vec3 p = fill->gameObject().localPosition();
        p.x = (width - trackWidth) / 2;
        fill->gameObject().setLocalPosition(p);
        fill->setEnabled(width > 0);
    }
    if (auto* mark = fingerMark.get()) {
        mark->gameObject().setPosition({v.finger.x, v.finger.y, 0});
        mark->gameObject().setLocalScale({k, k, 1});
        mark->color.a = fingerAlpha_;
        mark->setEnabled(fingerAlpha_ > 0);
    }
    const char* words = v.finished ? "Replay finished" : v.paused ? "Paused" : "";
    if (auto* s = status.get()) s->text = words;
    if (auto* b = statusBack.get()) b->setEnabled(*words != 0);
    if (auto* b = pauseButton.get()) b->sprite = v.paused || v.finished ? "icon.play" : "icon.pause";
    static constexpr int kSpeeds[] = {1, 2, 4};
    for (size_t i = 0; i < speedButtons.size() && i < 3; ++i)
        if (auto* b = speedButtons[i].get())
            b->color = kSpeeds[i] == v.speed ? engine::Color{1, 0.85f, 0.35f, 1} : engine::Color{1, 1, 1, 0.75f};
}
