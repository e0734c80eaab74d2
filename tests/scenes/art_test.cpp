/*
 * Draws sprites by id and judges the pixels that come back, with no stored reference pictures.
 * Small helpers turn pixels into colours, measure colour distance and opacity, and count connected
 * marks or glowing pixels; the tests compare those measures with thresholds that mostly scale with
 * the picture's area. The tests go from general promises (size, repeatability, unknown ids) to
 * what a player must be able to tell apart: dice values, backgrounds, highlights and icons. The
 * tests share no state, so they can run in any order.
 */
#include "scenes/art.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace {

using scenes::art::Pixmap;

// Turns the four bytes of a pixel into floats from 0 to 1, the scale the art's own colours use, so
// the two can be compared directly.
engine::Color colorAt(const Pixmap& p, int x, int y) {
    const auto px = p.at(x, y);
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
}

// Straight-line distance in RGB, with alpha left out: 0 for equal colours, about 1.73 from black
// to white. The tolerances in the tests below are on this scale.
float dist(const engine::Color& a, const engine::Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

/// Connected groups (4-neighbour) of opaque pixels close to `c` and smaller than maxArea: the pips.
int countBlobs(const Pixmap& p, const engine::Color& c, float tolerance, int minArea, int maxArea) {
    // One mark per pixel, row after row. The cast to size_t comes before the multiplication, so
    // the index is not computed in int.
    std::vector<int> seen(size_t(p.width) * p.height, 0);
    int blobs = 0;
    // The alpha limit leaves out glow and soft edges, whose colour may be near the pip's without
    // being part of a solid mark.
    auto match = [&](int x, int y) {
        const auto col = colorAt(p, x, y);
        return col.a > 0.95f && dist(col, c) < tolerance;
    };
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            // A pixel already taken by an earlier group must not start a second one, or a single
            // pip would count many times.
            if (seen[size_t(y) * p.width + x] || !match(x, y)) continue;
            int area = 0;
            // Flood fill with a stack of its own, so a large area cannot exhaust the call stack.
            std::vector<std::pair<int, int>> stack{{x, y}};
            // Pixels are marked when pushed, not when popped. Otherwise two neighbours could push
            // the same pixel and the area would come out too large.
            seen[size_t(y) * p.width + x] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                area++;
                const int nx[] = {cx - 1, cx + 1, cx, cx}, ny[] = {cy, cy, cy - 1, cy + 1};
                for (int k = 0; k < 4; k++) {
                    // The bounds check must come before the lookup in seen: at x = -1 the index
                    // would fall on another row or outside the vector.
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= p.width || ny[k] >= p.height) continue;
                    auto& s = seen[size_t(ny[k]) * p.width + nx[k]];
                    if (!s && match(nx[k], ny[k])) s = 1, stack.push_back({nx[k], ny[k]});
                }
            }
            // A group outside the range stays marked as seen but is not counted, which drops both
            // stray specks and large surfaces of a similar colour.
            if (area >= minArea && area <= maxArea) blobs++;
        }
    return blobs;
}

// Alpha is the fourth byte of each pixel, so the sum starts at 3 and steps by 4. The result runs
// from 0 (clear) to 1 (opaque); the picture must have at least one pixel, or the division is by
// zero.
double meanAlpha(const Pixmap& p) {
    double sum = 0;
    for (size_t i = 3; i < p.rgba.size(); i += 4) sum += p.rgba[i];
    return sum / (p.rgba.size() / 4) / 255.0;
}

TEST(Art, EveryIdDrawsVisiblePixelsAtTheAskedSize) {
    ASSERT_GE(scenes::art::spriteIds().size(), 31u);
    // A square, a wide and a tall size, so that swapped width and height would show.
    const std::pair<int, int> sizes[] = {{64, 64}, {97, 41}, {30, 120}};
    for (const auto& id : scenes::art::spriteIds())
        for (auto [w, h] : sizes) {
            SCOPED_TRACE(id + " " + std::to_string(w) + "x" + std::to_string(h));
            const Pixmap p = scenes::art::draw(id, w, h);
            ASSERT_EQ(p.width, w);
            ASSERT_EQ(p.height, h);
            ASSERT_EQ(p.rgba.size(), size_t(w) * h * 4);
            EXPECT_GT(meanAlpha(p), 0.02) << "nothing visible";
        }
}

TEST(Art, DrawingIsRepeatable) {
    for (const char* id : {"die.4", "theme.bg.2", "logo", "icon.undo"})
        EXPECT_EQ(scenes::art::draw(id, 80, 90).rgba, scenes::art::draw(id, 80, 90).rgba) << id;
}

TEST(Art, KnowsTheSharedIds) {
    const char* ids[] = {"die.1", "die.6", "die.7", "die.final", "cell", "cell.highlight", "board.frame",
                         "theme.bg.0", "theme.bg.3", "theme.circle.0", "theme.circle.3", "holder", "panel",
                         "button", "button.round", "icon.undo", "icon.power", "icon.pause", "icon.home",
                         "icon.replay", "icon.play", "icon.sound.on", "icon.sound.off", "icon.back",
                         "icon.leaderboard", "icon.account", "icon.star", "badge.video", "badge.count", "confetti", "spark", "logo"};
    for (const char* id : ids) EXPECT_TRUE(scenes::art::isKnown(id)) << id;
    EXPECT_FALSE(scenes::art::isKnown("die.8"));
}

// Two different unknown ids give the same bytes, so the fallback does not depend on the id's text.
// It must also differ from the real panel sprite, which keeps a mistyped id apart from a correct
// one.
TEST(Art, UnknownIdsDrawAsAPlainPanel) {
    const Pixmap a = scenes::art::draw("no.such.sprite", 60, 40), b = scenes::art::draw("typo", 60, 40);
    EXPECT_EQ(a.rgba, b.rgba);
    EXPECT_GT(meanAlpha(a), 0.8);
    EXPECT_NE(a.rgba, scenes::art::draw("panel", 60, 40).rgba);
}

// The value must be readable without telling colours apart: count the pips.
TEST(Art, DiceShowTheirValueAsPips) {
    for (int size : {56, 96, 160})
        for (int v = 1; v <= 7; v++) {
            SCOPED_TRACE("die." + std::to_string(v) + " at " + std::to_string(size));
            const Pixmap p = scenes::art::draw("die." + std::to_string(v), size, size);
            // The limits grow with the die's area: at 56 they are 3 and 78 pixels, at 160 they are
            // 28 and 640. A fixed limit would accept specks at one size or refuse real pips at
            // another.
            const int minArea = size * size / 900, maxArea = size * size / 40;
            EXPECT_EQ(countBlobs(p, scenes::art::diePipColor(v), 0.2f, minArea, maxArea), v);
        }
}

// The 7 on the 7 x 7 board of a 320 x 480 screen is drawn some 24 pixels wide: its seven gold pips must
// still be seven separate marks there, not a speckle.
TEST(Art, TheSevensPipsStaySevenSeparateMarksOnASmallScreen) {
    for (int size : {20, 24, 28, 34, 44}) {
        SCOPED_TRACE("die.7 at " + std::to_string(size));
        const Pixmap whole = scenes::art::draw("die.7", size, size);
        // Inside the gold rim, which is no pip.
        const int m = std::max(2, size / 5);
        // The crop is put together by hand, row by row, to match the index order countBlobs reads.
        // At size 20 the margin is 4 and the crop 12 x 12; at 44 they are 8 and 28 x 28.
        Pixmap p;
        p.width = p.height = size - 2 * m;
        for (int y = m; y < size - m; y++)
            for (int x = m; x < size - m; x++)
                for (int k = 0; k < 4; k++) p.rgba.push_back(whole.rgba[(size_t(y) * size + x) * 4 + k]);
        // The upper limit uses the whole die's area, not the crop's: 20 pixels at size 20, 96 at
        // size 44. Pips that ran together would lower the count, so exactly seven is asked for.
        EXPECT_EQ(countBlobs(p, scenes::art::diePipColor(7), 0.25f, 3, size * size / 20), 7);
    }
}

TEST(Art, PipLayoutsHaveOnePipPerValueInsideTheFace) {
    for (int v = 1; v <= 7; v++) {
        // Positions are fractions of the face, 0 to 1 both ways, so one layout serves dice of any
        // size. The tenth left free at each side keeps pip centres off the rim.
        const auto pips = scenes::art::pipLayout(v);
        EXPECT_EQ(int(pips.size()), v);
        for (auto& p : pips) {
            EXPECT_GT(p.x, 0.1f);
            EXPECT_LT(p.x, 0.9f);
            EXPECT_GT(p.y, 0.1f);
            EXPECT_LT(p.y, 0.9f);
        }
    }
    // 7 is not 6 with one more: it has a middle pip that 6 lacks.
    auto has = [](int v, float x, float y) {
        for (auto& p : scenes::art::pipLayout(v))
            if (std::fabs(p.x - x) < 0.01f && std::fabs(p.y - y) < 0.01f) return true;
        return false;
    };
    EXPECT_TRUE(has(7, 0.5f, 0.5f));
    EXPECT_FALSE(has(6, 0.5f, 0.5f));
}

TEST(Art, EachValueHasItsOwnColourAndPipsContrastWithTheFace) {
    // The inner loop starts at a + 1, so each pair of values is compared once and no colour is
    // compared with itself.
    for (int a = 1; a <= 7; a++) {
        EXPECT_GE(scenes::art::contrastRatio(scenes::art::dieFaceColor(a), scenes::art::diePipColor(a)), 3.0f) << a;
        for (int b = a + 1; b <= 7; b++)
            EXPECT_GT(dist(scenes::art::dieFaceColor(a), scenes::art::dieFaceColor(b)), 0.25f) << a << " vs " << b;
    }
    // A lower limit than between ordinary values: the final die may look related to the 7, but not
    // the same.
    EXPECT_GT(dist(scenes::art::finalDieColor(), scenes::art::dieFaceColor(7)), 0.1f);
}

TEST(Art, ContrastRatioMatchesKnownValues) {
    // Black on white is the largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21. A colour against
    // itself gives 1, the smallest.
    EXPECT_NEAR(scenes::art::contrastRatio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0f, 0.01f);
    EXPECT_NEAR(scenes::art::contrastRatio({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}), 1.0f, 1e-5f);
}

// Between the pips the face shows its value's colour: nearer to it than to any other value's (what a
// screenshot check relies on to tell which die lies where).
TEST(Art, DieFaceShowsItsColourBetweenThePips) {
    for (int v = 1; v <= 7; v++)
        for (auto [x, y] : {std::pair{50, 37}, std::pair{50, 63}, std::pair{39, 39}}) {
            // The sample points are written for a 100 x 100 die. Changing this size, or moving
            // pips in the layout, means choosing new points that still lie on bare face.
            const Pixmap p = scenes::art::draw("die." + std::to_string(v), 100, 100);
            const auto c = colorAt(p, x, y);
            // Zero means no candidate yet. It is tested first in the condition, so the face colour
            // of value 0 is not asked for.
            int nearest = 0;
            for (int k = 1; k <= 7; k++)
                if (!nearest || dist(c, scenes::art::dieFaceColor(k)) < dist(c, scenes::art::dieFaceColor(nearest)))
                    nearest = k;
            EXPECT_EQ(nearest, v) << "at " << x << "," << y;
            // Being nearest is not enough on its own: a washed-out face could still be nearest to
            // its own colour, so the distance itself is limited too.
            EXPECT_LT(dist(c, scenes::art::dieFaceColor(v)), 0.3f) << v << " at " << x << "," << y;
        }
}

/// Pixels outside the die's body that are partly transparent and bright: a glow.
int glowPixels(const Pixmap& p) {
    int n = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            const auto c = colorAt(p, x, y);
            // The solid body fails the upper alpha limit and the clear surroundings fail the lower
            // one. The brightness sum, out of 3, leaves out dark shadows.
            if (c.a > 0.15f && c.a < 0.9f && (c.r + c.g + c.b) > 1.5f) n++;
        }
    return n;
}

TEST(Art, SeventhAndFinalDiceGlowAndOrdinaryDiceDoNot) {
    const int plain = glowPixels(scenes::art::draw("die.6", 100, 100));
    EXPECT_GT(glowPixels(scenes::art::draw("die.7", 100, 100)), 400);
    EXPECT_GT(glowPixels(scenes::art::draw("die.final", 100, 100)), 400);
    // Not zero, because smoothed edges of an ordinary die can also be bright and partly
    // transparent. Out of 10000 pixels, the glow needs over 400 and a plain die must stay under
    // 50.
    EXPECT_LT(plain, 50);
}

TEST(Art, BackgroundsCoverTheScreenAndDiffer) {
    std::set<std::string> seen;  // the pictures' bytes
    for (int i = 0; i < scenes::art::kThemeCount; i++) {
        const Pixmap p = scenes::art::draw("theme.bg." + std::to_string(i), 54, 96);
        // One pixel that is not fully opaque would let whatever lies behind the background show
        // through.
        for (size_t k = 3; k < p.rgba.size(); k += 4) ASSERT_EQ(p.rgba[k], 255) << "theme " << i;
        seen.emplace(p.rgba.begin(), p.rgba.end());
    }
    // The set drops identical byte strings, so two themes that drew the same picture would make it
    // smaller than the theme count.
    EXPECT_EQ(seen.size(), size_t(scenes::art::kThemeCount));
}

TEST(Art, HighlightStandsOutFromACell) {
    // Brightness is weighted by alpha, as if drawn over black: opaque white gives 255, white at
    // alpha 51 gives 51. A bright but nearly clear highlight therefore cannot pass.
    auto brightness = [](const Pixmap& p) {
        double sum = 0;
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            sum += (p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2]) / 3.0 * p.rgba[i + 3] / 255.0;
        return sum / (p.rgba.size() / 4);
    };
    EXPECT_GT(brightness(scenes::art::draw("cell.highlight", 80, 80)),
              2 * brightness(scenes::art::draw("cell", 80, 80)));
}

TEST(Art, IconsAreWhiteGlyphsThatTellApart) {
    const char* icons[] = {"icon.undo", "icon.power", "icon.pause", "icon.home", "icon.replay", "icon.play",
                           "icon.sound.on", "icon.sound.off", "icon.back", "icon.leaderboard", "icon.account"};
    std::set<std::string> seen;  // the pictures' bytes
    for (const char* id : icons) {
        const Pixmap p = scenes::art::draw(id, 64, 64);
        int white = 0;
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            if (p.rgba[i] > 240 && p.rgba[i + 1] > 240 && p.rgba[i + 2] > 240 && p.rgba[i + 3] > 240) white++;
        // At least 164 of the 4096 pixels must be nearly pure white and opaque, so a faint or
        // tinted glyph fails.
        EXPECT_GT(white, 64 * 64 / 25) << id;
        seen.emplace(p.rgba.begin(), p.rgba.end());
    }
    EXPECT_EQ(seen.size(), std::size(icons));
}

TEST(Art, SizesAreClampedToSaneBounds) {
    // Zero and a negative number both become 1, which still gives a valid picture of one pixel and
    // four bytes.
    const Pixmap p = scenes::art::draw("cell", 0, -5);
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.height, 1);
    EXPECT_EQ(p.rgba.size(), 4u);
}

TEST(Art, TheApplicationIconIsTwoDiceOnAClearGround) {
    ASSERT_TRUE(scenes::art::isKnown("app.icon"));
    const Pixmap p = scenes::art::draw("app.icon", 128, 128);
    // Desktops put the icon on any background: the corners beside the dice are clear.
    EXPECT_EQ(p.at(0, 0)[3], 0);
    EXPECT_EQ(p.at(127, 127)[3], 0);
    // Both faces show, each over a good part of the picture.
    for (int value : {5, 6}) {
        const engine::Color c = scenes::art::dieFaceColor(value);
        int near = 0;
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) {
                const auto px = p.at(x, y);
                // Each channel may be off by less than 24 of 255, which allows for gentle shading
                // but not for another colour. The alpha test leaves out the soft edges.
                if (std::abs(px[0] - c.r * 255) < 24 && std::abs(px[1] - c.g * 255) < 24 &&
                    std::abs(px[2] - c.b * 255) < 24 && px[3] > 240)
                    near++;
            }
        // More than 819 of the 16384 pixels for each face, so a die almost hidden behind the other
        // fails.
        EXPECT_GT(near, 128 * 128 / 20) << "value " << value;
    }
}

}  // namespace
