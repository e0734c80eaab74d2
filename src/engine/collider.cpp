#include "engine/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/world.h"

namespace engine {

void Collider::awake() { world().registerCollider(this); }

bool Collider::overlaps(const Collider& other) const {
    Vec3 ca, cb;
    float aw, ah, bw, bh;
    worldBounds(ca, aw, ah);
    other.worldBounds(cb, bw, bh);
    const auto* ac = dynamic_cast<const CircleArea*>(this);
    const auto* bc = dynamic_cast<const CircleArea*>(&other);
    if (ac && bc) {
        const float r = ac->worldRadius() + bc->worldRadius();
        const float dx = ca.x - cb.x, dy = ca.y - cb.y;
        return dx * dx + dy * dy < r * r;
    }
    if (ac || bc) {
        // Circle against box: distance from the circle's centre to the nearest point of the box.
        const Vec3& cc = ac ? ca : cb;
        const float r = ac ? ac->worldRadius() : bc->worldRadius();
        const Vec3& bcen = ac ? cb : ca;
        const float hw = ac ? bw : aw, hh = ac ? bh : ah;
        const float nx = std::clamp(cc.x, bcen.x - hw, bcen.x + hw);
        const float ny = std::clamp(cc.y, bcen.y - hh, bcen.y + hh);
        const float dx = cc.x - nx, dy = cc.y - ny;
        return dx * dx + dy * dy < r * r;
    }
    // Boxes: strictly overlapping; touching edges do not count, so neighbouring cells never both report.
    return std::abs(ca.x - cb.x) < aw + bw && std::abs(ca.y - cb.y) < ah + bh;
}

float CircleArea::worldRadius() const {
    const Vec3 s = gameObject().lossyScale();
    return radius * std::max(std::abs(s.x), std::abs(s.y));
}

void CircleArea::worldBounds(Vec3& centre, float& halfW, float& halfH) const {
    centre = gameObject().transformPoint(offset);
    halfW = halfH = worldRadius();
}

bool CircleArea::containsPoint(const Vec3& p) const {
    Vec3 c;
    float hw, hh;
    worldBounds(c, hw, hh);
    const float dx = p.x - c.x, dy = p.y - c.y;
    return dx * dx + dy * dy <= hw * hw;
}

void BoxArea::worldBounds(Vec3& centre, float& halfW, float& halfH) const {
    centre = gameObject().transformPoint(offset);
    const Vec3 s = gameObject().lossyScale();
    // A quarter turn swaps the extents; other angles use the larger of the two (boxes here are squares).
    const float z = std::fmod(std::abs(gameObject().euler().z), 180.0f);
    const bool swapped = std::abs(z - 90.0f) < 45.0f;
    const float w = std::abs(width * s.x) * 0.5f, h = std::abs(height * s.y) * 0.5f;
    halfW = swapped ? h : w;
    halfH = swapped ? w : h;
}

bool BoxArea::containsPoint(const Vec3& p) const {
    Vec3 c;
    float hw, hh;
    worldBounds(c, hw, hh);
    return std::abs(p.x - c.x) <= hw && std::abs(p.y - c.y) <= hh;
}

}  // namespace engine
