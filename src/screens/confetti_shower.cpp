/*
 * Builds its strips once in awake and reuses them from then on. onEnable scatters them all, so it
 * relies on awake having filled pieces_; update then moves each strip and scatters it again after
 * it drops out below.
 */
#include "screens/confetti_shower.h"

#include <cmath>
#include <iterator>

#include "engine/widgets.h"
#include "engine/world.h"

namespace {
const engine::Color kColours[] = {
    {0.98f, 0.36f, 0.42f, 1}, {1.0f, 0.80f, 0.25f, 1}, {0.35f, 0.80f, 0.95f, 1},
    {0.55f, 0.90f, 0.45f, 1}, {0.85f, 0.45f, 0.95f, 1},
};
}  // namespace

// The state must stay nonzero, because xorshift maps zero to zero.
float ConfettiShower::next01() {
    // xorshift32: plenty for where a strip of paper falls.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // 24 bits fit a float exactly, so the result stays below 1.
    return float(seed_ >> 8) / float(1u << 24);
}

void ConfettiShower::awake() {
    for (int i = 0; i < pieces; ++i) {
        engine::Object& o = world().createObject("Piece", &gameObject());
        auto& img = o.addComponent<engine::Image>();
        img.sprite = "confetti";
        img.size = {0.16f, 0.09f};
        img.layer = layer;
        img.color = kColours[size_t(i) % std::size(kColours)];
        pieces_.push_back({&o, 0, 0, 0});
    }
}

// With area.y at 6, y starts between 3 and 9 if anywhere is set, otherwise between 3 and 3.3.
void ConfettiShower::scatter(Piece& p, bool anywhere) {
    engine::Object* o = p.obj.get();
    if (!o) return;
    const float x = (next01() - 0.5f) * area.x;
    // Shown anew: the whole shower starts above the top edge and rains in; a piece that fell out re-enters at the top.
    const float y = area.y * 0.5f + (anywhere ? next01() * area.y : next01() * 0.3f);
    o->setLocalPosition({x, y, 0});
    o->setLocalEuler({0, 0, next01() * 360});
    p.vx = (next01() - 0.5f) * 0.6f;
    // A fallSpeed of 1.6 gives 1.12 to 2.08 downwards.
    p.vy = -fallSpeed * (0.7f + next01() * 0.6f);
    p.spin = (next01() - 0.5f) * 720;
}

void ConfettiShower::onEnable() {
    for (Piece& p : pieces_) scatter(p, true);
}

void ConfettiShower::update() {
    const float dt = world().time().delta;
    for (Piece& p : pieces_) {
        engine::Object* o = p.obj.get();
        if (!o) continue;
        const engine::Vec3 at = o->localPosition();
        // Height shifts the phase, so strips at different heights sway out of step.
        const float sway = std::sin(float(world().time().time) * 3 + at.y) * 0.3f;
        o->setLocalPosition({at.x + (p.vx + sway) * dt, at.y + p.vy * dt, 0});
        o->setLocalEuler({0, 0, o->localEuler().z + p.spin * dt});
        // Tests the position before this frame's move, which scatter then overwrites.
        if (at.y < -area.y * 0.5f) scatter(p, false);
    }
}
