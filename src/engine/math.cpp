/*
 * Turns one vector toward another in equal angles for equal steps of t, while the length changes
 * linearly.
 */
#include "engine/math.h"

namespace engine {

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float la = a.length(), lb = b.length();
    // A vector this short has no usable direction, and normalising it could divide by zero.
    if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
    const Vec3 ua = a * (1.0f / la), ub = b * (1.0f / lb);
    float d = std::clamp(ua.x * ub.x + ua.y * ub.y + ua.z * ub.z, -1.0f, 1.0f);
    const float theta = std::acos(d) * t;
    // The part of ub perpendicular to ua.
    Vec3 rel = ub - ua * d;
    const float rl = rel.length();
    Vec3 dir;
    if (rl < 1e-6f) {
        dir = ua;  // same (or exactly opposite) direction: keep the start direction
    } else {
        rel = rel * (1.0f / rl);
        dir = ua * std::cos(theta) + rel * std::sin(theta);
    }
    return dir * (la + (lb - la) * t);
}

}  // namespace engine
