#pragma once
// The art's rasteriser: signed distances of shapes in pixels, and a canvas that fills them with
// anti-aliased or glowing edges, straight colours or gradients, composited "over" in premultiplied
// 16-bit channels. The painters in art.cpp draw every sprite with these; nothing here knows a sprite id.
// Shape functions are inline: they run once a pixel and must stay as cheap as they were beside the painters.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/sprite_art.h"

namespace scenes::art::raster {

using engine::Color;

inline constexpr float kPi = 3.14159265358979f;

inline Color rgb(uint32_t hex, float a = 1) {
    return {float((hex >> 16) & 0xff) / 255.0f, float((hex >> 8) & 0xff) / 255.0f, float(hex & 0xff) / 255.0f, a};
}
inline Color mix(const Color& a, const Color& b, float t) { return engine::lerp(a, b, t); }
inline Color lighten(const Color& c, float t) { return mix(c, {1, 1, 1, c.a}, t); }
inline Color darken(const Color& c, float t) { return mix(c, {0, 0, 0, c.a}, t); }
inline Color alpha(Color c, float a) {
    c.a = a;
    return c;
}

struct P {
    float x, y;
    P operator+(P o) const { return {x + o.x, y + o.y}; }
    P operator-(P o) const { return {x - o.x, y - o.y}; }
    P operator*(float s) const { return {x * s, y * s}; }
};
inline float dot(P a, P b) { return a.x * b.x + a.y * b.y; }
inline float len(P a) { return std::sqrt(dot(a, a)); }
inline P rotate(P p, float deg) {
    const float r = deg * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// ---- signed distances in pixels (negative inside) ----
inline float sdCircle(P p, P c, float r) { return len(p - c) - r; }
inline float sdRoundBox(P p, P c, P half, float r, float deg = 0) {
    P q = p - c;
    if (deg != 0) q = rotate(q, -deg);
    r = std::min({r, half.x, half.y});
    const P d{std::fabs(q.x) - half.x + r, std::fabs(q.y) - half.y + r};
    const P o{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
    return len(o) + std::min(std::max(d.x, d.y), 0.0f) - r;
}
inline float sdSegment(P p, P a, P b, float halfWidth) {
    const P pa = p - a, ba = b - a;
    const float h = std::clamp(dot(pa, ba) / std::max(dot(ba, ba), 1e-6f), 0.0f, 1.0f);
    return len(pa - ba * h) - halfWidth;
}
/// Arc of radius r and half thickness hw from angle a0 to a1 (degrees, counter-clockwise on screen,
/// 0 = right), round caps.
inline float sdArc(P p, P c, float r, float hw, float a0, float a1) {
    const P q = p - c;
    float ang = std::atan2(-q.y, q.x) * 180.0f / kPi;
    auto norm = [](float a) {
        a = std::fmod(a, 360.0f);
        return a < 0 ? a + 360.0f : a;
    };
    const float span = norm(a1 - a0);
    if (norm(ang - a0) <= span) return std::fabs(len(q) - r) - hw;
    auto at = [&](float a) {
        const float rad = a * kPi / 180.0f;
        return c + P{std::cos(rad) * r, -std::sin(rad) * r};
    };
    return std::min(len(p - at(a0)), len(p - at(a1))) - hw;
}
inline float sdPolygon(P p, const std::vector<P>& v) {
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, i++) {
        const P e = v[j] - v[i], w = p - v[i];
        const P b = w - e * std::clamp(dot(w, e) / std::max(dot(e, e), 1e-6f), 0.0f, 1.0f);
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
inline std::vector<P> starPoints(P c, float outer, float inner, int points, float deg = -90) {
    std::vector<P> v;
    for (int i = 0; i < points * 2; i++) {
        const float a = (deg + 180.0f * float(i) / float(points)) * kPi / 180.0f;
        const float r = i % 2 ? inner : outer;
        v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return v;
}

// ---- canvas: premultiplied RGBA in 16 bits a channel (smooth gradients, half the memory of floats),
//      composited "over" ----
struct Px {
    uint16_t r = 0, g = 0, b = 0, a = 0;
};
inline constexpr float kOne = 65535.0f;
inline uint16_t u16(float v) { return uint16_t(std::clamp(v, 0.0f, kOne) + 0.5f); }
struct Box {
    float x0, y0, x1, y1;
};
/// How a distance turns into coverage: an anti-aliased edge `soft` pixels wide, or (glow > 0) full inside
/// and a Gaussian fall-off of that many pixels outside.
struct Edge {
    float soft = 1;
    float glow = 0;
    float coverage(float d) const {
        if (glow > 0) return d <= 0 ? 1.0f : std::exp(-(d / glow) * (d / glow));
        return std::clamp(0.5f - d / soft, 0.0f, 1.0f);
    }
    float reach() const { return glow > 0 ? glow * 3 : soft; }
};

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h)) {}
    int w() const { return w_; }
    int h() const { return h_; }
    float s() const { return float(std::min(w_, h_)); }
    P centre() const { return {float(w_) * 0.5f, float(h_) * 0.5f}; }
    Box all() const { return {0, 0, float(w_), float(h_)}; }

    /// Paints `paint(p)` (straight colour) wherever the shape covers, within the box grown by the edge.
    template <class Sdf, class Paint>
        requires std::is_invocable_r_v<Color, Paint, P>
    void fill(Box b, Sdf&& sdf, Paint&& paint, Edge e = {}) {
        const float g = e.reach() + 1;
        const int x0 = std::max(0, int(std::floor(b.x0 - g))), x1 = std::min(w_, int(std::ceil(b.x1 + g)));
        const int y0 = std::max(0, int(std::floor(b.y0 - g))), y1 = std::min(h_, int(std::ceil(b.y1 + g)));
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const P p{float(x) + 0.5f, float(y) + 0.5f};
                const float cov = e.coverage(sdf(p));
                if (cov <= 0) continue;
                const Color c = paint(p);
                const float a = c.a * cov;
                Px& d = px_[size_t(y) * size_t(w_) + size_t(x)];
                const float k = 1 - a, s = a * kOne;
                d.r = u16(c.r * s + float(d.r) * k);
                d.g = u16(c.g * s + float(d.g) * k);
                d.b = u16(c.b * s + float(d.b) * k);
                d.a = u16(s + float(d.a) * k);
            }
    }
    template <class Sdf>
    void fill(Box b, Sdf&& sdf, const Color& c, Edge e = {}) {
        fill(b, std::forward<Sdf>(sdf), [&](P) { return c; }, e);
    }
    /// Removes what lies under the shape (used to cut holes and to clip to a shape).
    template <class Sdf>
    void erase(Box b, Sdf&& sdf, Edge e = {}) {
        const float g = e.reach() + 1;
        const int x0 = std::max(0, int(std::floor(b.x0 - g))), x1 = std::min(w_, int(std::ceil(b.x1 + g)));
        const int y0 = std::max(0, int(std::floor(b.y0 - g))), y1 = std::min(h_, int(std::ceil(b.y1 + g)));
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const float cov = e.coverage(sdf(P{float(x) + 0.5f, float(y) + 0.5f}));
                if (cov <= 0) continue;
                Px& d = px_[size_t(y) * size_t(w_) + size_t(x)];
                const float k = 1 - cov;
                d.r = u16(float(d.r) * k), d.g = u16(float(d.g) * k), d.b = u16(float(d.b) * k);
                d.a = u16(float(d.a) * k);
            }
    }

    engine::Pixmap finish() const;

private:
    /// Fully transparent pixels take the colour of their visible neighbours. They stay invisible, but a
    /// texture filtered at its edges no longer blends towards black, which would ring every shape in grey.
    static void bleed(engine::Pixmap& p);

    int w_, h_;
    std::vector<Px> px_;
};

inline Box around(P c, float rx, float ry) { return {c.x - rx, c.y - ry, c.x + rx, c.y + ry}; }
inline Box around(P c, float r) { return around(c, r, r); }
inline Box bounds(const std::vector<P>& v) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (auto& p : v) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return b;
}

/// Vertical gradient between two y values.
inline auto vgrad(float y0, float y1, Color top, Color bottom) {
    return [=](P p) { return mix(top, bottom, (p.y - y0) / std::max(y1 - y0, 1e-3f)); };
}

/// Bilinear enlargement of an opaque picture.
engine::Pixmap enlarge(const engine::Pixmap& src, int width, int height);

}  // namespace scenes::art::raster
