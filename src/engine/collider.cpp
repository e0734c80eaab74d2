#include "engine/collider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/object.h"
#include "engine/world.h"

namespace engine {

void Collider::awake() { world().registerCollider(this); }

Collider::Bounds Collider::workOutBounds(float a, float b) const {
    const Object& o = gameObject();
    Kept& k = kept_;
    Bounds out;
    worldBounds(out.centre, out.halfW, out.halfH);
    out.circle = isCircle();
    ++boundsComputed_;
    // A centred circle or square reads no angle of its own object (worldBounds), so its own turns leave it.
    k.turnFree = offset.x == 0 && offset.y == 0 && (out.circle || out.halfW == out.halfH);
    k.at = k.turnFree ? o.originChangedAt() : o.transformChangedAt();
    k.bounds = out;
    k.offset = offset;
    k.a = a;
    k.b = b;
    k.valid = true;
    return out;
}

bool Collider::overlap(const Bounds& a, const Bounds& b) {
    const float dx = std::abs(a.centre.x - b.centre.x), dy = std::abs(a.centre.y - b.centre.y);
    if (dx >= a.halfW + b.halfW || dy >= a.halfH + b.halfH) return false;  // bounds apart, or edge to edge
    if (!a.circle && !b.circle) return true;
    if (a.circle && b.circle) {
        const float r = a.halfW + b.halfW;
        return dx * dx + dy * dy < r * r;
    }
    // Circle against box: distance from the circle's centre to the nearest point of the box.
    const Bounds& c = a.circle ? a : b;
    const Bounds& box = a.circle ? b : a;
    const float nx = std::max(0.0f, std::abs(c.centre.x - box.centre.x) - box.halfW);
    const float ny = std::max(0.0f, std::abs(c.centre.y - box.centre.y) - box.halfH);
    return nx * nx + ny * ny < c.halfW * c.halfW;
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
    const Bounds b = bounds();
    const float dx = p.x - b.centre.x, dy = p.y - b.centre.y;
    return dx * dx + dy * dy <= b.halfW * b.halfW;
}

void BoxArea::worldBounds(Vec3& centre, float& halfW, float& halfH) const {
    centre = gameObject().transformPoint(offset);
    const Vec3 s = gameObject().lossyScale();
    const float w = std::abs(width * s.x) * 0.5f, h = std::abs(height * s.y) * 0.5f;
    halfW = w;
    halfH = h;
    if (w == h) return;  // a square's extents do not depend on its turn (the usual case: no angle to read)
    // A quarter turn swaps the extents; other angles use the larger of the two (boxes here are squares).
    const float z = std::fmod(std::abs(gameObject().euler().z), 180.0f);
    if (std::abs(z - 90.0f) < 45.0f) std::swap(halfW, halfH);
}

bool BoxArea::containsPoint(const Vec3& p) const {
    const Bounds b = bounds();
    return std::abs(p.x - b.centre.x) <= b.halfW && std::abs(p.y - b.centre.y) <= b.halfH;
}

}  // namespace engine
