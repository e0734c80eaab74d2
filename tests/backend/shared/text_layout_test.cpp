/*
 * Checks the arithmetic that places and sizes text, without drawing any: where a finished picture
 * goes in its box, the whole pixel size of its font, and whether a line shrinks or wraps. The
 * measured width and line height are plain numbers handed in by the cases, so no font is needed.
 */
#include "backend/shared/text_layout.h"

#include <gtest/gtest.h>

namespace {

using backend::DrawItem;
using Align = engine::Text::Align;

// The item's `cx` and `cy` are the centre of its box, not a corner, so a 120 wide box about x 100
// starts at 40.
DrawItem label(float w, float h, float fontPx = 20, Align align = Align::Centre, bool fit = false) {
    DrawItem it;
    it.kind = DrawItem::Kind::Text;
    it.text = "Score";
    it.cx = 100, it.cy = 50, it.w = w, it.h = h;
    it.fontPx = fontPx;
    it.align = align;
    it.fitWidth = fit;
    return it;
}

TEST(TextLayout, APictureIsAlignedAcrossItsBoxCentredDownItAndOnWholePixels) {
    struct Case {
        Align align;
        int w, h;
        backend::Box box;
    } cases[] = {
        // The box is 120 × 40 about (100, 50): from x 40 to 160.
        {Align::Left, 50, 21, {40, 40, 50, 21}},
        {Align::Centre, 50, 21, {75, 40, 50, 21}},
        {Align::Right, 50, 21, {110, 40, 50, 21}},
        {Align::Centre, 51, 20, {75, 40, 51, 20}},    // 74.5 and 40: rounded away from zero
        {Align::Right, 200, 20, {-40, 40, 200, 20}},  // wider than its box: it runs past the left side
    };
    // Only x depends on the alignment; y is centred in each case. A picture 21 high about y 50
    // would start at 39.5 and is put at 40.
    for (const Case& c : cases) {
        const backend::Box b = backend::placeText(label(120, 40, 20, c.align), c.w, c.h);
        EXPECT_FLOAT_EQ(b.x, c.box.x) << int(c.align) << " " << c.w;
        EXPECT_FLOAT_EQ(b.y, c.box.y) << int(c.align) << " " << c.w;
        EXPECT_FLOAT_EQ(b.w, c.box.w);
        EXPECT_FLOAT_EQ(b.h, c.box.h);
    }
}

// Halves round up, and anything that would come to less than one pixel, zero and negative sizes
// included, gives 1.
TEST(TextLayout, TheSizeIsWholePixelsAndNeverNone) {
    const struct {
        float fontPx;
        int px;
    } cases[] = {{20, 20}, {20.4f, 20}, {20.5f, 21}, {0.2f, 1}, {0, 1}, {-3, 1}};
    for (const auto& c : cases) EXPECT_EQ(backend::textPixels(label(100, 30, c.fontPx)), c.px) << c.fontPx;
}

TEST(TextLayout, OnlyAFittedSingleLineWiderThanItsBoxShrinks) {
    struct Case {
        const char* what;
        DrawItem it;
        bool multiline;
        int natural;
        bool shrinks;
    } cases[] = {
        {"fitted and too wide", label(100, 30, 20, Align::Centre, true), false, 140, true},
        {"fitted and fits", label(100, 30, 20, Align::Centre, true), false, 100, false},
        {"not fitted", label(100, 30, 20, Align::Centre, false), false, 140, false},
        {"several lines", label(100, 30, 20, Align::Centre, true), true, 140, false},
        {"a box under a pixel wide", label(0.5f, 30, 20, Align::Centre, true), false, 140, false},
    };
    // Each of the last three cases breaks one condition alone while the text stays wider than its
    // box, so a dropped condition fails its own case.
    for (const Case& c : cases) EXPECT_EQ(backend::shrinksToWidth(c.it, c.multiline, c.natural), c.shrinks) << c.what;
    // The first size tried scales with the width: 20 px at 140 wide into 100 is 14 px.
    EXPECT_EQ(backend::firstShrunkPixels(label(100, 30, 20, Align::Centre, true), 20, 140), 14);
}

TEST(TextLayout, ATextWrapsOnlyWhenItsBoxHasRoomForMoreLines) {
    struct Case {
        const char* what;
        float w, h;
        bool multiline;
        int natural;
        int wrap;
    } cases[] = {
        {"too wide, room for lines", 100, 60, false, 140, 100},
        {"several lines, room for them", 100, 60, true, 80, 100},
        {"fits on its line", 100, 60, false, 101, 0},  // a pixel of slack
        {"too wide, one line tall: runs past its sides", 100, 30, false, 140, 0},
        {"narrower than one em", 15, 60, false, 140, 0},
    };
    // Lines 24 pixels apart: a box needs 43.2 of height for more than one.
    for (const Case& c : cases) {
        // The 43.2 is 1.8 line heights of 24, so 60 has room and 30 has not. A result of 0 means
        // no wrapping; otherwise it is the box width. The 15 wide box fails against the 20 pixel
        // font size.
        const DrawItem it = label(c.w, c.h);
        EXPECT_EQ(backend::wrapWidth(it, c.multiline, c.natural, 20, 24), c.wrap) << c.what;
    }
}

}  // namespace
