#include "scenes/art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "scenes/art_raster.h"
#include "scenes/avatar_art.h"

namespace scenes::art {

using namespace raster;

namespace {

const Color kWhite{1, 1, 1, 1};
const Color kBlack{0, 0, 0, 1};
const Color kGold = rgb(0xFFD54F);

// ---------------------------------------------------------------------------------------------------
// Dice

/// A die of side `side` centred at c, turned by deg. 1 … 7 or 0 for the final die.
void drawDie(Canvas& cv, P c, float side, float deg, int value) {
    // Two values are special: 7 is the gold-starred die and 0 stands for the final die. Both get a
    // glow, a light rim and a darker face below.
    const bool seven = value == 7, final = value == 0;
    const float half = side * 0.5f, r = side * 0.22f;
    // The fill box has to hold a turned die and its glow. At 45 degrees a rounded corner reaches
    // (0.56 * 1.414 + 0.44) * half = 1.23 half, and the widest glow adds 0.2 half, which stays
    // under 1.5.
    const float reachR = half * 1.5f;
    const Box box = around(c, reachR);
    const Color face = final ? finalDieColor() : dieFaceColor(value);
    auto body = [&](float inset, float rr) {
        // Captured by copy, because the returned function is used after body() has returned and
        // its parameters are gone.
        return [=](P p) { return sdRoundBox(p, c, {half - inset, half - inset}, rr, deg); };
    };
    // Drop shadow under the die, then a glow for the special faces: they must read as "not a normal die"
    // even in a corner of the eye.
    cv.fill(box, [&](P p) { return sdRoundBox(p, c + P{0, side * 0.04f}, {half, half}, r, deg); },
            alpha(kBlack, 0.35f), Edge{side * 0.08f});
    // The glow goes down before the rim and face, which cover its middle and leave a halo round
    // the die.
    if (seven) cv.fill(box, body(side * 0.02f, r), alpha(kGold, 0.9f), Edge{1, side * 0.09f});
    if (final) cv.fill(box, body(side * 0.02f, r), alpha(rgb(0x80DEEA), 0.9f), Edge{1, side * 0.1f});
    // Rim, a darker outline that keeps the die apart from any background, and the face.
    const Color rim = seven ? kGold : final ? rgb(0xB2EBF2) : darken(face, 0.45f);
    cv.fill(box, body(0, r), rim);
    // The outline is at least one pixel wide: an ordinary die of side 20 would get 0.7 and gets 1.
    const float ow = std::max(1.0f, side * (seven || final ? 0.05f : 0.035f));
    // Special faces stay dark so their gold or light reads as light; ordinary faces get a livelier gradient.
    const float lift = seven || final ? 0.08f : 0.22f;
    // The corner radius shrinks by less than the inset, so the rim is a little thinner at the
    // corners than along the sides.
    cv.fill(box, body(ow, r - ow * 0.7f), vgrad(c.y - half, c.y + half, lighten(face, lift), darken(face, 0.12f)));
    // Gloss on the upper half.
    cv.fill(box,
            [&](P p) {
                // Turns the point back by the die's angle, so the gloss can be described upright
                // and still turns with the die. Negative y is up.
                const P q = rotate(p - c, -deg);
                return sdRoundBox(q, {0, -half * 0.5f}, {half * 0.74f, half * 0.3f}, half * 0.3f);
            },
            alpha(kWhite, 0.10f), Edge{side * 0.06f});

    const Color pip = final ? kGold : diePipColor(value);
    if (final) {
        // A starburst instead of pips: the blast that is coming.
        const auto burst = starPoints({0, 0}, half * 0.62f, half * 0.26f, 8, -90);
        // The burst is built around the origin, then turned and moved to c, so it follows the
        // die's angle.
        std::vector<P> pts;
        for (auto& q : burst) pts.push_back(c + rotate(q, deg));
        cv.fill(bounds(pts), [&](P p) { return sdPolygon(p, pts); }, alpha(kGold, 0.8f), Edge{1, side * 0.05f});
        // Colour runs from white at the centre to full gold at half * 0.62, which is the radius of
        // the burst's tips.
        cv.fill(bounds(pts), [&](P p) { return sdPolygon(p, pts); },
                [&](P p) { return mix(kWhite, kGold, len(p - c) / (half * 0.62f)); });
        return;
    }
    // Maps the 0 to 1 positions of pipLayout() onto the face inside the outline. For an ordinary
    // die of side 100, ow is 3.5 and span 93, so a pip at (0.76, 0.24) lands 24.2 right of and
    // 24.2 above the centre before turning.
    const float span = (half - ow) * 2;
    for (const auto& u : pipLayout(value)) {
        const P at = c + rotate(P{(u.x - 0.5f) * span, (u.y - 0.5f) * span}, deg);
        if (seven) {
            const float pr = span * 0.105f;
            // With the outline at 0.05 of the side, span is 0.9 of it and pr 0.0945, so the round
            // pips take over below a side of about 47.6 pixels.
            if (pr < 4.5f) {
                // Too small for a star's points to read (a 7 x 7 board on a small phone): its points would break
                // into specks. A round gold pip, a little larger than the others', reads as one mark.
                const float dr = span * 0.11f;
                cv.fill(around(at, dr), [&](P p) { return sdCircle(p, at, dr); }, pip);
                continue;
            }
            auto pts = starPoints({0, 0}, pr, pr * 0.48f, 5);
            for (auto& q : pts) q = at + rotate(q, deg);
            cv.fill(bounds(pts), [&](P p) { return sdPolygon(p, pts); }, alpha(kGold, 0.7f), Edge{1, side * 0.035f});
            cv.fill(bounds(pts), [&](P p) { return sdPolygon(p, pts); }, pip);
        } else {
            const float pr = span * 0.092f;
            // The pip's shadow needs a larger box than the pip, as it is shifted down and blurred;
            // with a box of pr alone it would be cut off.
            cv.fill(around(at, pr * 2), [&](P p) { return sdCircle(p, at + P{0, side * 0.012f}, pr); },
                    alpha(kBlack, 0.28f), Edge{side * 0.02f});
            cv.fill(around(at, pr), [&](P p) { return sdCircle(p, at, pr); }, pip);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Board, panels, buttons

void drawCell(Canvas& cv) {
    const float s = cv.s();
    const P c = cv.centre();
    const P half{cv.w() * 0.5f - s * 0.05f, cv.h() * 0.5f - s * 0.05f};
    auto box = [&](float inset) { return [=](P p) { return sdRoundBox(p, c, {half.x - inset, half.y - inset}, s * 0.16f); }; };
    cv.fill(cv.all(), box(0), alpha(kBlack, 0.22f));
    cv.fill(cv.all(), box(s * 0.03f), vgrad(0, float(cv.h()), alpha(kWhite, 0.21f), alpha(kWhite, 0.11f)));
    // Taking the absolute distance turns a filled shape into a band along its edge. Here it
    // reaches s * 0.012 to either side: 2.4 pixels wide in all when s is 100. The same trick draws
    // the other outlines and rings.
    cv.fill(cv.all(), [&](P p) { return std::fabs(box(s * 0.03f)(p)) - s * 0.012f; }, alpha(kWhite, 0.16f));
}

void drawHighlight(Canvas& cv) {
    const float s = cv.s();
    const P c = cv.centre();
    // The margin of 0.1 s leaves room outside the box for the band (0.03 s) and its glow (0.05 s).
    const P half{cv.w() * 0.5f - s * 0.1f, cv.h() * 0.5f - s * 0.1f};
    const Color glow = rgb(0xFFF3B0);
    auto box = [&](P p) { return sdRoundBox(p, c, half, s * 0.14f); };
    // The first band carries the glow and lies under the translucent fill; the last one redraws
    // the edge crisp on top.
    cv.fill(cv.all(), [&](P p) { return std::fabs(box(p)) - s * 0.03f; }, alpha(glow, 0.6f), Edge{1, s * 0.05f});
    cv.fill(cv.all(), box, alpha(glow, 0.3f));
    cv.fill(cv.all(), [&](P p) { return std::fabs(box(p)) - s * 0.03f; }, glow);
}

// A cell lit by the final blast: white at the heart, gold towards a soft edge.
void drawFlash(Canvas& cv) {
    const float s = cv.s();
    const P c = cv.centre();
    const P half{cv.w() * 0.5f - s * 0.06f, cv.h() * 0.5f - s * 0.06f};
    auto box = [&](P p) { return sdRoundBox(p, c, half, s * 0.18f); };
    const Color gold = rgb(0xFFD54A);
    cv.fill(cv.all(), box, alpha(gold, 0.55f), Edge{s * 0.08f});
    // The pale heart is 72 % of the gold box and has a wider soft edge, so the two blend without a
    // visible step.
    cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c, {half.x * 0.72f, half.y * 0.72f}, s * 0.14f); },
            alpha(rgb(0xFFF8E0), 0.9f), Edge{s * 0.12f});
}

void drawRoundRect(Canvas& cv, float radiusOfMin, Color fillTop, Color fillBottom, Color border, float borderOfMin,
                   float shadow) {
    const float s = cv.s();
    const P c = cv.centre();
    // Room is set aside only when there is a shadow; without one the shape runs to the canvas
    // edge. With s = 200 the margin is 8, the shadow drops by 3.2 and its edge is 9.6 wide.
    const float margin = shadow > 0 ? s * 0.04f : 0;
    const P half{cv.w() * 0.5f - margin, cv.h() * 0.5f - margin};
    const float r = s * radiusOfMin;
    if (shadow > 0)
        cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c + P{0, margin * 0.4f}, half, r); }, alpha(kBlack, shadow),
                Edge{margin * 1.2f});
    // The fill is inset by at least one pixel even when the border is fully transparent, as with
    // the scroll bar parts, which therefore end a pixel inside the canvas.
    const float bw = std::max(1.0f, s * borderOfMin);
    // The border is a full shape under the fill, not a ring, so its colour shows through a
    // translucent fill such as the holder's.
    if (border.a > 0) cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c, half, r); }, border);
    cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c, {half.x - bw, half.y - bw}, r - bw); },
            vgrad(c.y - half.y, c.y + half.y, fillTop, fillBottom));
}

// The slider's fill uses the top and bottom colours too, so a change here recolours it along with
// the buttons.
const Color kButtonTop = rgb(0x2BC79A), kButtonBottom = rgb(0x148A6B), kButtonLip = rgb(0x0B5A45);

void drawButton(Canvas& cv, bool round) {
    const float s = cv.s();
    const P c = cv.centre();
    const float lip = s * 0.07f;
    // Half the lip is taken off the height and the face is moved up by the same half, so face and
    // lip together stay inside the margin. On a 100 x 100 canvas the lip is 7, the face spans y =
    // 4 to 89 and the lip shows down to 96.
    const P half{cv.w() * 0.5f - s * 0.04f, cv.h() * 0.5f - s * 0.04f - lip * 0.5f};
    const float r = round ? std::min(half.x, half.y) : std::min(half.y * 0.7f, s * 0.3f);
    const P top = c - P{0, lip * 0.5f};
    // For a round button the smaller half extent is the radius, so it stays a circle on a canvas
    // that is not square. The highlight below follows the same rule and becomes a small circle
    // there.
    auto shape = [&](P at, P hf) { return [=](P p) { return round ? sdCircle(p, at, std::min(hf.x, hf.y)) : sdRoundBox(p, at, hf, r); }; };
    cv.fill(cv.all(), shape(c + P{0, lip}, half), alpha(kBlack, 0.3f), Edge{s * 0.05f});
    cv.fill(cv.all(), shape(top + P{0, lip}, half), kButtonLip);
    cv.fill(cv.all(), shape(top, half), vgrad(top.y - half.y, top.y + half.y, kButtonTop, kButtonBottom));
    // The floor of 0.6 keeps this outline visible on small buttons.
    cv.fill(cv.all(), [&](P p) { return std::fabs(shape(top, half)(p)) - std::max(0.6f, s * 0.012f); },
            alpha(kWhite, 0.25f));
    // A soft highlight along the top edge.
    cv.fill(cv.all(), shape(top - P{0, half.y * 0.45f}, {half.x * 0.85f, half.y * 0.35f}), alpha(kWhite, 0.14f),
            Edge{s * 0.08f});
}

// ---------------------------------------------------------------------------------------------------
// Icons: white glyphs with a soft shadow, drawn in a unit square (u = 0 … 1) centred on the canvas.

struct Glyph {
    Canvas& cv;
    // The square's top left corner, with the shadow's offset already in it. A painter that places
    // everything through at() and px() therefore draws either pass without knowing which one it
    // is.
    P o;
    float s;
    P at(float u, float v) const { return o + P{u * s, v * s}; }
    float px(float u) const { return u * s; }
};

/// Calls draw(colour, offset) twice: a shadow, then the white glyph.
void glyph(Canvas& cv, const std::function<void(const Glyph&, Color, Edge)>& draw) {
    const float s = cv.s();
    const P o{(cv.w() - s) * 0.5f, (cv.h() - s) * 0.5f};
    // The shadow pass must come first, or it would darken the white glyph. Because draw runs
    // twice, it has to use the colour and edge it is given.
    draw(Glyph{cv, o + P{0, s * 0.03f}, s}, alpha(kBlack, 0.3f), Edge{s * 0.04f});
    draw(Glyph{cv, o, s}, kWhite, Edge{});
}

void iconUndo(Canvas& cv, bool clockwise) {
    // An open circle arrow: undo turns back (anticlockwise), replay turns on (clockwise). The head sits at
    // the top and points along the direction of travel.
    glyph(cv, [&](const Glyph& g, Color col, Edge e) {
        const P c = g.at(0.5f, 0.54f);
        const float r = g.px(0.28f), hw = g.px(0.065f);
        const float head = clockwise ? 80.0f : 100.0f;  // degrees, anticlockwise from the right
        // The arc runs anticlockwise from a0 to a1, past 360 where a1 is the smaller: 80 to 370
        // for replay and 170 to 460 for undo. Both cover 290 degrees and leave a gap of 70 beside
        // the head.
        const float a0 = clockwise ? 80.0f : 170.0f, a1 = clockwise ? 10.0f : 100.0f;
        g.cv.fill(g.cv.all(), [&](P p) { return sdArc(p, c, r, hw, a0, a1); }, col, e);
        const float a = head * kPi / 180.0f;
        // The sine is negated because angles count anticlockwise while y grows downwards.
        const P tip = c + P{std::cos(a) * r, -std::sin(a) * r};
        // The unit tangent in the direction of travel. At 80 degrees clockwise it is (0.98, 0.17):
        // to the right and slightly down.
        const P t = clockwise ? P{std::sin(a), std::cos(a)} : P{-std::sin(a), -std::cos(a)};
        const P n{std::cos(a), -std::sin(a)};
        const float L = g.px(0.22f), W = g.px(0.16f);
        // The tip lies 0.6 L ahead of the arc's end and the base 0.4 L behind it, so the head
        // covers the end of the stroke. The base is 2 W = 0.32 wide against a stroke of 0.13.
        const std::vector<P> tri{tip + t * (L * 0.6f), tip - t * (L * 0.4f) + n * W, tip - t * (L * 0.4f) - n * W};
        g.cv.fill(bounds(tri), [&](P p) { return sdPolygon(p, tri) - g.px(0.015f); }, col, e);
    });
}

void iconPower(Canvas& cv) {  // lightning bolt: the power-up
    glyph(cv, [&](const Glyph& g, Color col, Edge e) {
        // The corners are listed in order round the outline, which sdPolygon needs to get a single
        // closed shape.
        const std::vector<P> bolt{g.at(0.58f, 0.1f), g.at(0.26f, 0.56f), g.at(0.47f, 0.56f),
                                  g.at(0.40f, 0.9f), g.at(0.74f, 0.42f), g.at(0.53f, 0.42f)};
        // Subtracting a constant from a distance grows the shape by that much and rounds its outer
        // corners; other icons do the same.
        g.cv.fill(bounds(bolt), [&](P p) { return sdPolygon(p, bolt) - g.px(0.015f); }, col, e);
    });
}

void iconPause(Canvas& cv) {
    glyph(cv, [&](const Glyph& g, Color col, Edge e) {
        // Each bar is 0.15 wide, so they cover 0.285 to 0.435 and 0.565 to 0.715, evenly about the
        // middle.
        for (float u : {0.36f, 0.64f})
            g.cv.fill(g.cv.all(), [&](P p) { return sdRoundBox(p, g.at(u, 0.5f), {g.px(0.075f), g.px(0.25f)}, g.px(0.05f)); },
                      col, e);
    });
}

void iconPlay(Canvas& cv) {
    glyph(cv, [&](const Glyph& g, Color col, Edge e) {
        // The three u values average 0.5, so the triangle's centre of mass, not its box, sits in
        // the middle of the button.
        const std::vector<P> tri{g.at(0.36f, 0.24f), g.at(0.36f, 0.76f), g.at(0.78f, 0.5f)};
        g.cv.fill(bounds(tri), [&](P p) { return sdPolygon(p, tri) - g.px(0.04f); }, col, e);
    });
}

void iconHome(Canvas& cv) {
    glyph(cv, [&](const Glyph& g, Color col, Edge e) {
        // The roof ends at 0.5 and the walls begin at 0.44, an overlap that leaves no seam. The
        // door reaches 0.85, just past the walls' foot at 0.84, so it is open at the bottom.
        const std::vector<P> roof{g.at(0.5f, 0.16f), g.at(0.14f, 0.5f), g.at(0.86f, 0.5f)};
        g.cv.fill(bounds(roof), [&](P p) { return sdPolygon(p, roof) - g.px(0.02f); }, col, e);
        g.cv.fill(g.cv.all(), [&](P p) { return sdRoundBox(p, g.at(0.5f, 0.64f), {g.px(0.25f), g.px(0.2f)}, g.px(0.04f)); },
                  col, e);
        if (e.glow == 0 && e.soft <= 1)  // the door is a hole in the glyph, not in its shadow
            g.cv.erase(g.cv.all(),
                       [&](P p) { return sdRoundBox(p, g.at(0.5f, 0.73f), {g.px(0.07f), g.px(0.12f)}, g.px(0.03f)); });
    });
}

void iconSound(Canvas& cv, bool on) {
    glyph(cv, [&](const Glyph& g, Color col, Edge e) {
        const std::vector<P> spk{g.at(0.14f, 0.38f), g.at(0.30f, 0.38f), g.at(0.50f, 0.18f),
                                 g.at(0.50f, 0.82f), g.at(0.30f, 0.62f), g.at(0.14f, 0.62f)};
        g.cv.fill(bounds(spk), [&](P p) { return sdPolygon(p, spk) - g.px(0.02f); }, col, e);
        if (on) {
            // Angle 0 points right, so -45 to 45 opens the waves away from the speaker. The outer
            // one ends at 0.52 + 0.27 + 0.045 = 0.835, inside the unit square.
            for (float r : {0.14f, 0.27f})
                g.cv.fill(g.cv.all(), [&](P p) { return sdArc(p, g.at(0.52f, 0.5f), g.px(r), g.px(0.045f), -45, 45); },
                          col, e);
        } else {
            // The two strokes of the cross fill the space the waves take when sound is on, so the
            // speaker itself is the same in both states.
            const float hw = g.px(0.05f);
            g.cv.fill(g.cv.all(), [&](P p) { return sdSegment(p, g.at(0.62f, 0.36f), g.at(0.86f, 0.64f), hw); }, col, e);
            g.cv.fill(g.cv.all(), [&](P p) { return sdSegment(p, g.at(0.86f, 0.36f), g.at(0.62f, 0.64f), hw); }, col, e);
        }
    });
}

// The muted mark laid over the speaker: one stroke from top left to bottom right, outlined in dark so it
// reads on the speaker's white and on the button face alike.
void iconStroke(Canvas& cv) {
    // Works out the unit square itself instead of going through glyph(), which would paint the
    // stroke white.
    const float s = cv.s();
    const P o{(cv.w() - s) * 0.5f, (cv.h() - s) * 0.5f};
    const P a = o + P{s * 0.18f, s * 0.18f}, b = o + P{s * 0.82f, s * 0.82f};
    cv.fill(cv.all(), [&](P p) { return sdSegment(p, a, b, s * 0.1f); }, alpha(kBlack, 0.6f), Edge{s * 0.02f});
    cv.fill(cv.all(), [&](P p) { return sdSegment(p, a, b, s * 0.06f); }, rgb(0xFF5A5A), Edge{});
}

// The hints' pointer: a fat gold arrow pointing up, outlined dark so it reads on the board and the
// background alike.
void drawHintArrow(Canvas& cv) {
    const float s = cv.s();
    const P o{(cv.w() - s) * 0.5f, (cv.h() - s) * 0.5f};
    auto at = [&](float u, float v) { return o + P{u * s, v * s}; };
    const std::vector<P> pts{at(0.5f, 0.08f),  at(0.88f, 0.48f), at(0.63f, 0.48f), at(0.63f, 0.92f),
                             at(0.37f, 0.92f), at(0.37f, 0.48f), at(0.12f, 0.48f)};
    // The outline reaches 0.045 beyond the arrow, whose points lie between 0.08 and 0.92, so it
    // still fits on the canvas. It is filled over the whole canvas, as it is larger than the box
    // of the points.
    cv.fill(cv.all(), [&](P p) { return sdPolygon(p, pts) - s * 0.045f; }, alpha(kBlack, 0.55f), Edge{s * 0.03f});
    cv.fill(bounds(pts), [&](P p) { return sdPolygon(p, pts); }, kGold);
}

void iconBack(Canvas& cv) {
    glyph(cv, [&](const Glyph& g, Color col, Edge e) {
        // Three strokes share the point (0.24, 0.5). The arms go 0.24 across and 0.24 up or down,
        // so they stand at 45 degrees.
        const float hw = g.px(0.065f);
        g.cv.fill(g.cv.all(), [&](P p) { return sdSegment(p, g.at(0.24f, 0.5f), g.at(0.8f, 0.5f), hw); }, col, e);
        g.cv.fill(g.cv.all(), [&](P p) { return sdSegment(p, g.at(0.24f, 0.5f), g.at(0.48f, 0.26f), hw); }, col, e);
        g.cv.fill(g.cv.all(), [&](P p) { return sdSegment(p, g.at(0.24f, 0.5f), g.at(0.48f, 0.74f), hw); }, col, e);
    });
}

void iconLeaderboard(Canvas& cv) {  // a podium
    glyph(cv, [&](const Glyph& g, Color col, Edge e) {
        const struct {
            float u, top;
        } bars[] = {{0.24f, 0.5f}, {0.5f, 0.26f}, {0.76f, 0.62f}};
        for (auto& b : bars) {
            // Half the bar's height, worked out from its top so that the bars share a foot at
            // 0.82. The middle one has its top at 0.26, which gives hh = 0.28 and a centre at
            // 0.54.
            const float hh = (0.82f - b.top) * 0.5f;
            g.cv.fill(g.cv.all(),
                      [&](P p) { return sdRoundBox(p, g.at(b.u, b.top + hh), {g.px(0.115f), g.px(hh)}, g.px(0.03f)); },
                      col, e);
        }
        auto star = starPoints(g.at(0.5f, 0.13f), g.px(0.09f), g.px(0.04f), 5);
        g.cv.fill(bounds(star), [&](P p) { return sdPolygon(p, star); }, col, e);
    });
}

void iconAccount(Canvas& cv) {  // a head over a pair of shoulders
    glyph(cv, [&](const Glyph& g, Color col, Edge e) {
        g.cv.fill(g.cv.all(), [&](P p) { return sdCircle(p, g.at(0.5f, 0.34f), g.px(0.17f)); }, col, e);
        g.cv.fill(g.cv.all(),
                  [&](P p) {
                      // The upper half of a wide rounded box: the shoulders, cut flat at the bottom.
                      const float body = sdRoundBox(p, g.at(0.5f, 0.84f), {g.px(0.3f), g.px(0.26f)}, g.px(0.2f));
                      return std::max(body, p.y - g.at(0.5f, 0.82f).y);
                  },
                  col, e);
    });
}

void iconStar(Canvas& cv, Color fill) {
    const float s = cv.s();
    // With one point up, a five-pointed star reaches 0.44 s above its centre but only 0.44 * cos
    // 36 degrees = 0.36 s below it; lowering the centre evens out part of that.
    const P c = cv.centre() + P{0, s * 0.03f};
    auto pts = starPoints(c, s * 0.44f, s * 0.19f, 5);
    auto shadow = pts;
    for (auto& p : shadow) p = p + P{0, s * 0.03f};
    cv.fill(bounds(shadow), [&](P p) { return sdPolygon(p, shadow); }, alpha(kBlack, 0.3f), Edge{s * 0.04f});
    cv.fill(bounds(pts), [&](P p) { return sdPolygon(p, pts) - s * 0.02f; }, fill);
}

void drawBadgeVideo(Canvas& cv) {
    const float s = cv.s();
    const P c = cv.centre();
    const P half{cv.w() * 0.5f - s * 0.06f, cv.h() * 0.5f - s * 0.06f};
    cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c + P{0, s * 0.03f}, half, s * 0.28f); }, alpha(kBlack, 0.3f),
            Edge{s * 0.06f});
    cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c, half, s * 0.28f); }, kWhite);
    // Inset and corner radius both shrink by 0.06 s, which keeps the white rim equally wide round
    // the corners.
    cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c, {half.x - s * 0.06f, half.y - s * 0.06f}, s * 0.22f); },
            vgrad(c.y - half.y, c.y + half.y, rgb(0xFF8A50), rgb(0xE64A19)));
    // Scaled by the smaller half extent, so the play mark also fits a badge that is not square.
    const float k = std::min(half.x, half.y);
    const std::vector<P> tri{c + P{-k * 0.32f, -k * 0.45f}, c + P{-k * 0.32f, k * 0.45f}, c + P{k * 0.5f, 0}};
    cv.fill(bounds(tri), [&](P p) { return sdPolygon(p, tri) - s * 0.02f; }, kWhite);
}

void drawBadgeCount(Canvas& cv) {
    const float s = cv.s();
    const P c = cv.centre();
    const P half{cv.w() * 0.5f - s * 0.06f, cv.h() * 0.5f - s * 0.06f};
    // This radius rounds the short sides completely: a disc on a square canvas, a pill on a wide
    // one. The number is not part of the picture.
    const float r = std::min(half.x, half.y);
    cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c + P{0, s * 0.03f}, half, r); }, alpha(kBlack, 0.3f), Edge{s * 0.06f});
    cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c, half, r); }, kWhite);
    cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c, {half.x - s * 0.08f, half.y - s * 0.08f}, r - s * 0.08f); },
            vgrad(c.y - half.y, c.y + half.y, rgb(0xF05350), rgb(0xC62828)));
}

// ---------------------------------------------------------------------------------------------------
// Themes

/// Fixed pseudo-random numbers for the bokeh, so every run draws the same picture.
struct Lcg {
    uint32_t s;
    float next() {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on
        // every platform.
        s = s * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
        return float(s >> 8) / float(1u << 24);
    }
};

void drawThemeBackground(Canvas& cv, int index) {
    const Theme t = theme(index);
    const float w = float(cv.w()), h = float(cv.h());
    // A constant distance far below zero counts as inside everywhere, so the gradient covers the
    // whole canvas.
    cv.fill(cv.all(), [](P) { return -1e6f; }, vgrad(0, h, t.top, t.bottom));
    // The seed comes from the index as given, while theme() wraps it: an index past the last theme
    // repeats the colours but not the pattern.
    Lcg rnd{uint32_t(0x9e3779b9u * uint32_t(index + 1))};
    for (int i = 0; i < 14; i++) {
        // Braces evaluate from left to right, so x takes the first number and y the second. The
        // picture depends on the order of the next() calls: one more or one fewer moves everything
        // drawn after it. Positions scale with the canvas, so a half-size drawing keeps the
        // layout.
        const P c{rnd.next() * w, rnd.next() * h};
        const float r = (0.05f + rnd.next() * 0.2f) * w;
        const float a = 0.04f + rnd.next() * 0.08f;
        cv.fill(around(c, r), [&](P p) { return sdCircle(p, c, r); }, alpha(t.accent, a), Edge{r * 0.25f});
    }
    // A few fine sparkles of light.
    for (int i = 0; i < 24; i++) {
        const P c{rnd.next() * w, rnd.next() * h};
        // Between 0.2 % and 0.6 % of the width, but not below 0.8 pixels, where a sparkle would
        // all but vanish.
        const float r = std::max(0.8f, (0.002f + rnd.next() * 0.004f) * w);
        cv.fill(around(c, r * 4), [&](P p) { return sdCircle(p, c, r); }, alpha(kWhite, 0.25f + rnd.next() * 0.25f),
                Edge{1, r * 1.5f});
    }
    // Vignette: darker corners hold the eye on the board.
    const P c{w * 0.5f, h * 0.45f};
    // Half the diagonal. The centre lies above the middle, so the lower corners are farther away
    // than R and the clamp below holds them at 1.
    const float R = std::sqrt(w * w + h * h) * 0.5f;
    cv.fill(cv.all(), [](P) { return -1e6f; },
            [&](P p) {
                const float d = std::clamp(len(p - c) / R, 0.0f, 1.0f);
                // The square keeps the middle clear: halfway out the black is 0.11 strong, at the
                // full distance 0.45.
                return alpha(kBlack, 0.45f * d * d);
            });
}

/// The theme's circle picture: a ring ornament that turns slowly behind the board. Its centre stays clear
/// (the board covers it) and it is drawn in the theme's accent at low strength, so it reads as light in the
/// background, never as a second board.
void drawThemeCircle(Canvas& cv, int index) {
    const Theme t = theme(index);
    const float s = cv.s();
    const P c = cv.centre();
    // The outer ring's edge lies at 0.48 s + 0.006 s = 0.486 s on larger canvases, inside the half
    // side of 0.5 s.
    const float R = s * 0.48f;
    const float line = std::max(1.0f, s * 0.006f);
    auto ring = [&](float r, float hw, float a) {
        // hw is half the ring's width, and the box is widened by it so that the outer half is not
        // cut off.
        cv.fill(around(c, r + hw), [&](P p) { return std::fabs(sdCircle(p, c, r)) - hw; }, alpha(t.accent, a));
    };
    ring(R, line, 0.45f);
    ring(R * 0.9f, line * 0.6f, 0.3f);
    // A band of dashes between the rings and a crown of dots outside them: the turn is visible.
    const int dashes = 36;
    // The dashes start 10 degrees apart and are 4 long. The box is centred on the dash's middle, 2
    // degrees in; half a dash is about 0.033 R, within the 0.06 R allowed.
    for (int i = 0; i < dashes; i++) {
        const float a0 = 360.0f * float(i) / dashes;
        const float mid = (a0 + 2.0f) * kPi / 180.0f;
        const P at = c + P{std::cos(mid), -std::sin(mid)} * (R * 0.95f);
        cv.fill(around(at, R * 0.06f + line * 2), [&](P p) { return sdArc(p, c, R * 0.95f, line * 1.6f, a0, a0 + 4.0f); },
                alpha(t.accent, 0.4f));
    }
    const int dots = 12;
    // The dots sit at 0.82 R, within the inner ring at 0.9 R. Every third is larger, which puts
    // the four large ones a quarter turn apart.
    for (int i = 0; i < dots; i++) {
        const float a = 2 * kPi * float(i) / dots;
        const P at = c + P{std::cos(a), std::sin(a)} * (R * 0.82f);
        const float r = (i % 3 == 0 ? 0.022f : 0.012f) * s;
        cv.fill(around(at, r * 4), [&](P p) { return sdCircle(p, at, r); }, alpha(kWhite, 0.55f), Edge{1, r});
    }
    // A soft halo inside the ring.
    cv.fill(around(c, R), [&](P p) { return std::fabs(sdCircle(p, c, R * 0.86f)) - s * 0.01f; }, alpha(t.accent, 0.12f),
            Edge{s * 0.08f});
}

// ---------------------------------------------------------------------------------------------------
// Effects and the logo

void drawSpark(Canvas& cv) {
    const P c = cv.centre();
    const float r = cv.s() * 0.5f;
    cv.fill(cv.all(), [](P) { return -1e6f; }, [&](P p) {
        const float d = len(p - c) / r;
        // A wide bell curve plus a small core that ends at a quarter of the radius. Multiplying by
        // 1 - d brings the light to exactly 0 at the rim: it is 1 at the centre and about 0.14
        // halfway out.
        const float a = std::exp(-d * d * 4.5f) * 0.85f + std::clamp(1 - d * 4, 0.0f, 1.0f) * 0.15f;
        return alpha(kWhite, d >= 1 ? 0 : a * (1 - d));
    });
}

void drawConfetti(Canvas& cv) {
    const float s = cv.s();
    const P c = cv.centre();
    // Kept half a pixel inside the canvas so that the smoothed edge is not cut off.
    cv.fill(cv.all(), [&](P p) { return sdRoundBox(p, c, {cv.w() * 0.5f - 0.5f, cv.h() * 0.5f - 0.5f}, s * 0.2f); },
            vgrad(0, float(cv.h()), kWhite, rgb(0xDDDDDD)));
}

void drawLogo(Canvas& cv) {
    const float w = float(cv.w()), h = float(cv.h());
    // The outer dice, turned, reach about 1.18 side from the centre, so the group is some 2.36
    // side wide and fits the width divided by 2.6. The height limits it on wide canvases: 520 x
    // 300 gives min(200, 240) = 200.
    const float side = std::min(w / 2.6f, h * 0.8f);
    const P c = cv.centre();
    drawDie(cv, c + P{-side * 0.72f, side * 0.08f}, side * 0.82f, -14, 3);
    drawDie(cv, c + P{side * 0.72f, side * 0.08f}, side * 0.82f, 14, 5);
    // Drawn last, so the seven overlaps the dice on both sides.
    drawDie(cv, c + P{0, -side * 0.02f}, side, 0, 7);
    for (const P& u : {P{-0.95f, -0.42f}, P{0.9f, -0.5f}, P{0.55f, 0.6f}}) {
        const P at = c + u * side;
        auto st = starPoints(at, side * 0.12f, side * 0.03f, 4, 0);
        cv.fill(bounds(st), [&](P p) { return sdPolygon(p, st); }, alpha(kWhite, 0.9f), Edge{1, side * 0.02f});
    }
}

// What draw() shows for an id without a painter.
void drawUnknown(Canvas& cv) {
    drawRoundRect(cv, 0.15f, rgb(0x9AA0B8), rgb(0x7A8098), rgb(0x5A6078), 0.02f, 0);
}

using Painter = std::function<void(Canvas&)>;

const std::map<std::string, Painter>& painters() {
    static const std::map<std::string, Painter> table = [] {
        std::map<std::string, Painter> t;
        for (int v = 1; v <= 7; v++)
            t["die." + std::to_string(v)] = [v](Canvas& cv) { drawDie(cv, cv.centre(), cv.s() * (v == 7 ? 0.8f : 0.9f), 0, v); };
        t["die.final"] = [](Canvas& cv) { drawDie(cv, cv.centre(), cv.s() * 0.78f, 0, 0); };
        // The application's icon (window, desktop entry): two dice about to fuse, the second one turned.
        t["app.icon"] = [](Canvas& cv) {
            const float s = cv.s();
            drawDie(cv, cv.centre() + P{-s * 0.17f, s * 0.17f}, s * 0.58f, 0, 5);
            drawDie(cv, cv.centre() + P{s * 0.17f, -s * 0.15f}, s * 0.58f, -15, 6);
        };
        t["cell"] = drawCell;
        t["cell.highlight"] = drawHighlight;
        t["board.frame"] = [](Canvas& cv) {
            drawRoundRect(cv, 0.05f, rgb(0x0A0E22, 0.55f), rgb(0x0A0E22, 0.62f), alpha(kWhite, 0.14f), 0.006f, 0.35f);
        };
        for (int i = 0; i < kThemeCount; i++) {
            t["theme.bg." + std::to_string(i)] = [i](Canvas& cv) { drawThemeBackground(cv, i); };
            t["theme.circle." + std::to_string(i)] = [i](Canvas& cv) { drawThemeCircle(cv, i); };
        }
        t["holder"] = [](Canvas& cv) {
            drawRoundRect(cv, 0.2f, alpha(kWhite, 0.10f), alpha(kWhite, 0.05f), alpha(kWhite, 0.25f), 0.02f, 0);
        };
        t["panel"] = [](Canvas& cv) {
            drawRoundRect(cv, 0.07f, rgb(0x2C3568), rgb(0x1A1F45), rgb(0x6675C8), 0.012f, 0.45f);
        };
        t["button"] = [](Canvas& cv) { drawButton(cv, false); };
        t["button.round"] = [](Canvas& cv) { drawButton(cv, true); };
        t["icon.undo"] = [](Canvas& cv) { iconUndo(cv, false); };
        t["icon.replay"] = [](Canvas& cv) { iconUndo(cv, true); };
        t["icon.power"] = iconPower;
        t["icon.pause"] = iconPause;
        t["icon.home"] = iconHome;
        t["icon.play"] = iconPlay;
        t["icon.sound.on"] = [](Canvas& cv) { iconSound(cv, true); };
        t["icon.sound.off"] = [](Canvas& cv) { iconSound(cv, false); };
        t["icon.stroke"] = iconStroke;
        t["hint.arrow"] = drawHintArrow;
        t["flash"] = drawFlash;
        // A watched record's touch: a soft white disc with a brighter rim.
        t["finger.mark"] = [](Canvas& cv) {
            const float s = cv.s();
            const P c = cv.centre();
            cv.fill(cv.all(), [&](P p) { return sdCircle(p, c, s * 0.36f); }, alpha(kWhite, 0.35f), Edge{s * 0.1f});
            cv.fill(cv.all(), [&](P p) { return std::fabs(sdCircle(p, c, s * 0.36f)) - s * 0.025f; },
                    alpha(kWhite, 0.8f), Edge{1, s * 0.03f});
        };
        t["icon.back"] = iconBack;
        t["icon.leaderboard"] = iconLeaderboard;
        t["icon.account"] = iconAccount;
        t["icon.star"] = [](Canvas& cv) { iconStar(cv, kGold); };
        t["badge.video"] = drawBadgeVideo;
        t["badge.count"] = drawBadgeCount;
        // Slider and scroll bar parts: a recessed track, a bright fill, a round knob.
        t["slider.track"] = [](Canvas& cv) {
            drawRoundRect(cv, 0.5f, rgb(0x0A0E22, 0.55f), rgb(0x1A2046, 0.55f), alpha(kWhite, 0.2f), 0.08f, 0);
        };
        t["slider.fill"] = [](Canvas& cv) { drawRoundRect(cv, 0.5f, kButtonTop, kButtonBottom, alpha(kWhite, 0.3f), 0.08f, 0); };
        t["slider.knob"] = [](Canvas& cv) {
            const float s = cv.s();
            const P c = cv.centre();
            cv.fill(cv.all(), [&](P p) { return sdCircle(p, c + P{0, s * 0.04f}, s * 0.42f); }, alpha(kBlack, 0.35f),
                    Edge{s * 0.08f});
            cv.fill(cv.all(), [&](P p) { return sdCircle(p, c, s * 0.42f); }, vgrad(0, s, kWhite, rgb(0xD6DAE8)));
        };
        t["scrollbar.track"] = [](Canvas& cv) {
            drawRoundRect(cv, 0.5f, alpha(kWhite, 0.08f), alpha(kWhite, 0.08f), {0, 0, 0, 0}, 0.0f, 0);
        };
        t["scrollbar.thumb"] = [](Canvas& cv) {
            drawRoundRect(cv, 0.5f, alpha(kWhite, 0.55f), alpha(kWhite, 0.45f), {0, 0, 0, 0}, 0.0f, 0);
        };
        t["confetti"] = drawConfetti;
        t["spark"] = drawSpark;
        t["logo"] = drawLogo;
        return t;
    }();
    return table;
}

// Undoes the sRGB curve for a channel from 0 to 1, since brightness can only be summed on linear
// light; 0.5 becomes about 0.21.
float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// The weights add up to 1, so white gives 1 and black 0.
float luminance(const Color& c) { return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b); }

}  // namespace

const std::vector<std::string>& spriteIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> v;
        // The map is sorted, so the ids come out in alphabetical order.
        for (auto& [k, _] : painters()) v.push_back(k);
        return v;
    }();
    return ids;
}

// Looks in the table only, so players' pictures are not known here although draw() can paint them.
bool isKnown(const std::string& id) { return painters().count(id) > 0; }


// A background above 163840 pixels is drawn by a second call at half size, which may halve again:
// 1080 x 1920 goes to 540 x 960 and then 270 x 480, which is painted and enlarged twice. Halves
// round up, so odd sizes lose nothing.
Pixmap draw(const std::string& id, int width, int height) {
    // Zero and negative sizes become 1 and huge ones 4096, so the pixmap can differ in size from
    // the request. The bound also keeps width * height within an int.
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    // A background is soft light and gradients, shown full screen: drawn at half size and enlarged it
    // looks the same and is ready four times sooner (it is on the first frame).
    if (id.rfind("theme.bg.", 0) == 0 && isKnown(id) && width * height > 160 * 1024)
        return enlarge(draw(id, (width + 1) / 2, (height + 1) / 2), width, height);
    // Players' pictures are named by their account, so they have no entry of their own in the table.
    if (isAvatar(id)) return drawAvatar(id, width, height);
    Canvas cv(width, height);
    auto it = painters().find(id);
    if (it != painters().end())
        it->second(cv);
    else
        drawUnknown(cv);
    return cv.finish();
}

Color dieFaceColor(int value) {
    // One hue per value, dark enough for white pips where it can be; the pips carry the value for anyone
    // who cannot tell the hues apart.
    switch (value) {
        case 1: return rgb(0x1E7FD8);  // blue
        case 2: return rgb(0x2E8B3A);  // green
        case 3: return rgb(0xF4C20D);  // yellow (dark pips)
        case 4: return rgb(0xE8590C);  // orange
        case 5: return rgb(0xD3245C);  // crimson
        case 6: return rgb(0x7E35B5);  // purple
        case 7: return rgb(0x1C1446);  // deep indigo with gold stars
        // Covers 0 as well; drawDie() takes the final die's face from finalDieColor() instead.
        default: return rgb(0x8A90A8);
    }
}

Color diePipColor(int value) {
    if (value == 7) return kGold;
    const Color face = dieFaceColor(value);
    const Color light = rgb(0xFFFFFF), dark = rgb(0x2A1A0A);
    // The colour with the higher contrast wins, and white wins a tie. Yellow gets dark pips (about
    // 10 against 1.7), and so does orange (4.7 against 3.6). Blue is nearly even, 4.13 for white
    // against 4.06, so a slightly lighter blue would flip its pips.
    return contrastRatio(face, light) >= contrastRatio(face, dark) ? light : dark;
}

Color finalDieColor() { return rgb(0x141826); }

std::vector<engine::Vec2> pipLayout(int value) {
    // Fractions of the face with y downwards: a is left or top, m the middle, b right or bottom.
    // The seven uses a wider spread of its own: two columns of three with one pip between them.
    const float a = 0.24f, m = 0.5f, b = 0.76f;
    switch (value) {
        case 1: return {{m, m}};
        case 2: return {{b, a}, {a, b}};
        case 3: return {{b, a}, {m, m}, {a, b}};
        case 4: return {{a, a}, {b, a}, {a, b}, {b, b}};
        case 5: return {{a, a}, {b, a}, {m, m}, {a, b}, {b, b}};
        case 6: return {{a, a}, {b, a}, {a, m}, {b, m}, {a, b}, {b, b}};
        case 7: return {{0.22f, 0.2f}, {0.22f, m}, {0.22f, 0.8f}, {m, m}, {0.78f, 0.2f}, {0.78f, m}, {0.78f, 0.8f}};
        // Other values give an empty list, so a loop over the pips draws nothing.
        default: return {};
    }
}

Theme theme(int index) {
    // The rows hold top, bottom and accent colour.
    static const Theme themes[kThemeCount] = {
        {rgb(0x24407F), rgb(0x0C1331), rgb(0x7C97FF)},  // night
        {rgb(0x12666E), rgb(0x05262A), rgb(0x52D6CC)},  // lagoon
        {rgb(0x7C2F5E), rgb(0x240A20), rgb(0xFF94B6)},  // berry
        {rgb(0x2F6C36), rgb(0x0B2410), rgb(0xA2E27E)},  // forest
    };
    // In C++ the remainder keeps the sign of the index, so the count is added and the remainder
    // taken again. With four themes, -1 gives -1, then 3, the last theme.
    return themes[((index % kThemeCount) + kThemeCount) % kThemeCount];
}

float contrastRatio(const Color& a, const Color& b) {
    // The 0.05 is the offset of the WCAG contrast formula; it also keeps the divisor above zero
    // for black. The order of the colours does not matter, and results run from 1 for equal
    // colours to 1.05 / 0.05 = 21 for white on black.
    const float la = luminance(a) + 0.05f, lb = luminance(b) + 0.05f;
    return std::max(la, lb) / std::min(la, lb);
}

}  // namespace scenes::art
