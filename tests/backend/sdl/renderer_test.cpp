/*
 * Draws lists of items with the window's renderer into a 200 x 200 surface in memory and reads the
 * pixels back. The first tests check what one item looks like: fills, sprites, clips and text. The
 * later ones check what the renderer keeps between frames: its texture cache, and the repainting
 * of only the changed areas, which draw() does when its third argument is true. The fixture's
 * surface, SDL renderer and font are shared by the extra renderers that some tests build to start
 * with an empty cache. Positions are pixels, and an item is placed by its centre.
 */
#if DF_HAVE_WINDOW
#include "backend/sdl/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "backend/sdl/fonts.h"
#include "backend/shared/texture_keys.h"
#include "scenes/art.h"

namespace {

using backend::DrawItem;

// Paints into a plain surface with SDL's software renderer: no window, no video driver, stable pixels.
class RendererTest : public ::testing::Test {
protected:
    // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, which at() and
    // the byte comparisons rely on. The sprite renderer comes last because it is built from the
    // SDL renderer and the font.
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
        ASSERT_EQ(TTF_Init(), 0);
        std::vector<std::string> tried;
        const std::string path = sdlwin::findFont(tried);
        ASSERT_FALSE(path.empty()) << sdlwin::missingFontMessage(tried);
        font = TTF_OpenFont(path.c_str(), 20);
        ASSERT_NE(font, nullptr);
        renderer = std::make_unique<sdlwin::Renderer>(sdl, font, art);
    }
    // Runs even when an ASSERT in SetUp() stopped it halfway, hence the null checks. The order
    // matters: the sprite renderer goes before the font and the SDL renderer it was given, the
    // font before TTF_Quit(), and the surface after the renderer that paints into it.
    void TearDown() override {
        renderer.reset();
        if (font) TTF_CloseFont(font);
        TTF_Quit();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    // Rows are pitch bytes apart, which may be more than 4 bytes a pixel. There is no range check,
    // so x and y must lie from 0 to 199. Alpha is reported as 1 whatever the surface holds.
    engine::Color at(int x, int y) const {
        const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
    // Straight-line distance over red, green and blue, with alpha left out; black to white is
    // about 1.73. One level of one channel is 1/255, about 0.004, so a limit of 0.01 lets one
    // channel be off by two levels.
    static float dist(const engine::Color& a, const engine::Color& b) {
        return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
    }
    // Takes the centre, not the corner. The colour is left at its default, opaque white, which the
    // text tests count on when they look for white ink.
    static DrawItem item(DrawItem::Kind kind, float cx, float cy, float w, float h) {
        DrawItem it;
        it.kind = kind;
        it.cx = cx, it.cy = cy, it.w = w, it.h = h;
        return it;
    }
    // Counts pixels in a half-open box: x1 and y1 are not included, so a box may end at 200.
    int countNear(const engine::Color& c, float tol, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += dist(at(x, y), c) < tol;
        return n;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    TTF_Font* font = nullptr;
    const scenes::art::ProceduralArt art;
    std::unique_ptr<sdlwin::Renderer> renderer;
    const engine::Color grey{0.2f, 0.2f, 0.2f, 1};
};

TEST_F(RendererTest, ClearsToTheCameraBackgroundAndFillsRectangles) {
    // Covers x 30 to 70 and y 40 to 60, so (32, 42) is just inside a corner and (50, 62) just
    // below the edge. For the other square, half of white over half of the 0.2 grey gives 0.5 +
    // 0.1 = 0.6.
    DrawItem fill = item(DrawItem::Kind::Fill, 50, 50, 40, 20);
    fill.color = {1, 0, 0, 1};
    DrawItem half = item(DrawItem::Kind::Fill, 150, 150, 20, 20);
    half.color = {1, 1, 1, 0.5f};
    renderer->draw({fill, half}, grey);
    EXPECT_LT(dist(at(5, 5), grey), 0.01f);
    EXPECT_LT(dist(at(50, 50), {1, 0, 0, 1}), 0.01f);
    EXPECT_LT(dist(at(32, 42), {1, 0, 0, 1}), 0.01f);
    EXPECT_LT(dist(at(50, 62), grey), 0.01f) << "the fill ends at its height";
    EXPECT_LT(dist(at(150, 150), {0.6f, 0.6f, 0.6f, 1}), 0.02f) << "half transparent white over grey";
}

TEST_F(RendererTest, RotatedFillsTurnClockwise) {
    // After the quarter turn about its centre the bar covers x 95 to 105 and y 40 to 160, so (100,
    // 50) is now inside it and (50, 100), which it would cover unturned, is not.
    DrawItem bar = item(DrawItem::Kind::Fill, 100, 100, 120, 10);
    bar.color = {0, 1, 0, 1};
    bar.angle = 90;
    renderer->draw({bar}, grey);
    EXPECT_LT(dist(at(100, 50), {0, 1, 0, 1}), 0.01f);
    EXPECT_LT(dist(at(50, 100), grey), 0.01f);
}

TEST_F(RendererTest, SpritesShowTheirArtTintedAndInOrder) {
    DrawItem die = item(DrawItem::Kind::Sprite, 60, 60, 100, 100);
    die.sprite = "die.4";
    renderer->draw({die}, grey);
    // Between the pips the face shows the value's colour.
    EXPECT_LT(dist(at(60, 37), scenes::art::dieFaceColor(4)), 0.3f);

    // The tint multiplies the art's own colour channel by channel: a near-white 0.93 under a blue
    // tint keeps its blue and loses its red and green.
    DrawItem tinted = die;
    tinted.sprite = "confetti";
    tinted.color = {0, 0, 1, 1};
    DrawItem over = die;
    over.sprite = "confetti";
    over.cx = over.cy = 140;
    over.color = {1, 0, 0, 1};
    renderer->draw({tinted, over}, grey);
    EXPECT_LT(dist(at(60, 60), {0, 0, 0.93f, 1}), 0.1f) << "white art takes the tint";
    EXPECT_LT(dist(at(120, 120), {0.93f, 0, 0, 1}), 0.1f) << "the later item is on top";
}

/// Art that paints every sprite one flat colour and remembers what it was asked for.
struct FlatArt : engine::SpriteArt {
    // Mutable because draw() is const. The length of the list is the number of times a picture was
    // really painted, so a sprite served from a cache adds nothing.
    mutable std::vector<std::tuple<std::string, int, int>> asked;
    engine::Pixmap draw(const std::string& id, int w, int h) const override {
        asked.emplace_back(id, w, h);
        engine::Pixmap p{w, h, {}};
        for (int i = 0; i < w * h; i++) p.rgba.insert(p.rgba.end(), {0, 255, 255, 255});
        return p;
    }
};

TEST_F(RendererTest, SpritesArePaintedByTheArtItWasGivenAtTheShownSize) {
    const FlatArt art;
    sdlwin::Renderer flat(sdl, font, art);
    DrawItem s = item(DrawItem::Kind::Sprite, 100, 100, 40, 30);
    s.sprite = "anything";
    flat.draw({s}, grey);
    ASSERT_EQ(art.asked.size(), 1u);
    EXPECT_EQ(art.asked[0], std::make_tuple(std::string("anything"), 40, 30));
    EXPECT_LT(dist(at(100, 100), {0, 1, 1, 1}), 0.01f);
    EXPECT_LT(dist(at(100, 120), grey), 0.01f) << "the picture ends at the sprite's height";
}

TEST_F(RendererTest, ClipRectanglesCutWhatLiesOutside) {
    DrawItem fill = item(DrawItem::Kind::Fill, 100, 100, 200, 200);
    fill.color = {1, 1, 0, 1};
    fill.clipped = true;
    // The clip is given as left, top, width and height, so it lets x and y from 50 to 70 through.
    // The point (80, 80) lies inside the fill but outside the clip. The second item has no clip
    // and lies outside this one, so it shows only if the clip is lifted again.
    fill.clip = {50, 50, 20, 20};
    DrawItem after = item(DrawItem::Kind::Fill, 10, 190, 10, 10);
    after.color = {0, 0, 1, 1};
    renderer->draw({fill, after}, grey);
    EXPECT_LT(dist(at(60, 60), {1, 1, 0, 1}), 0.01f);
    EXPECT_LT(dist(at(80, 80), grey), 0.01f);
    EXPECT_LT(dist(at(10, 190), {0, 0, 1, 1}), 0.01f) << "the clip ends with its item";
}

TEST_F(RendererTest, TextIsDrawnInItsColourAndAlignment) {
    // The box runs from x 10 to 190. The word fills only part of it, so ink near one side and none
    // near the other tells the alignments apart.
    DrawItem left = item(DrawItem::Kind::Text, 100, 40, 180, 40);
    left.text = "HELLO";
    left.fontPx = 30;
    left.color = {1, 1, 0, 1};
    left.align = engine::Text::Align::Left;
    DrawItem right = left;
    right.cy = 140;
    right.align = engine::Text::Align::Right;
    right.color = {0, 1, 1, 1};
    renderer->draw({left, right}, grey);
    const engine::Color yellow{1, 1, 0, 1}, cyan{0, 1, 1, 1};
    EXPECT_GT(countNear(yellow, 0.1f, 10, 20, 100, 60), 100) << "left aligned text starts at the left edge";
    EXPECT_EQ(countNear(yellow, 0.1f, 150, 20, 200, 60), 0);
    EXPECT_GT(countNear(cyan, 0.1f, 100, 120, 190, 160), 100);
    EXPECT_EQ(countNear(cyan, 0.1f, 0, 120, 50, 160), 0) << "right aligned text ends at the right edge";
}

TEST_F(RendererTest, LongTextWrapsInsideItsWidth) {
    // The box runs from x 40 to 160, and the counts leave two pixels on each side for soft glyph
    // edges. Its height of 160 has room for several lines; the same text at the same size in a box
    // 30 high, in the next test, stays on one.
    DrawItem t = item(DrawItem::Kind::Text, 100, 100, 120, 160);
    t.text = "Merge the dice and chase the seven";
    t.fontPx = 20;
    renderer->draw({t}, grey);
    const engine::Color white{1, 1, 1, 1};
    EXPECT_EQ(countNear(white, 0.2f, 0, 0, 38, 200), 0) << "nothing left of the widget";
    EXPECT_EQ(countNear(white, 0.2f, 162, 0, 200, 200), 0) << "nothing right of the widget";
    int rowsWithInk = 0;
    for (int y = 0; y < 200; y++) rowsWithInk += countNear(white, 0.2f, 40, y, 160, y + 1) > 0;
    // One line at this size inks at most 26 rows, the limit the next test sets, so more than 45
    // cannot come from a single line.
    EXPECT_GT(rowsWithInk, 45) << "several lines";
}

TEST_F(RendererTest, AOneLineLabelKeepsItsLineWhenTooLong) {
    DrawItem t = item(DrawItem::Kind::Text, 100, 100, 120, 30);
    t.text = "Merge the dice and chase the seven";
    t.fontPx = 20;
    renderer->draw({t}, grey);
    const engine::Color white{1, 1, 1, 1};
    int rowsWithInk = 0;
    for (int y = 0; y < 200; y++) rowsWithInk += countNear(white, 0.2f, 0, y, 200, y + 1) > 0;
    EXPECT_LE(rowsWithInk, 26) << "one line";
    EXPECT_GT(countNear(white, 0.2f, 0, 80, 38, 120), 0) << "centred, it runs past the widget's sides";
    EXPECT_GT(countNear(white, 0.2f, 162, 80, 200, 120), 0);
}

TEST_F(RendererTest, AOneLineLabelFittedToItsWidthIsDrawnSmallerInsideIt) {
    // A name left-aligned beside a score: fitted, the long one stays inside its box on one line; a short one
    // keeps its size.
    for (const char* text : {"Merge the dice and chase the seven", "Ava"}) {
        SCOPED_TRACE(text);
        DrawItem t = item(DrawItem::Kind::Text, 100, 100, 120, 30);
        t.text = text;
        t.fontPx = 20;
        t.align = engine::Text::Align::Left;
        t.fitWidth = true;
        renderer->draw({t}, grey);
        const engine::Color white{1, 1, 1, 1};
        EXPECT_EQ(countNear(white, 0.2f, 161, 0, 200, 200), 0) << "nothing right of the widget";
        EXPECT_EQ(countNear(white, 0.2f, 0, 0, 39, 200), 0) << "nothing left of it";
        // Has to hold for the height check below to mean anything: with no ink, top and bottom
        // would stay at 200 and 0, and their difference of -200 would pass as a small line.
        EXPECT_GT(countNear(white, 0.2f, 40, 85, 160, 115), 0) << "drawn";
        int top = 200, bottom = 0;
        for (int y = 0; y < 200; y++)
            if (countNear(white, 0.2f, 40, y, 160, y + 1) > 0) top = std::min(top, y), bottom = std::max(bottom, y);
        if (std::string(text) == "Ava") EXPECT_GE(bottom - top, 12) << "a short name keeps its size";
        else EXPECT_LT(bottom - top, 14) << "the long line is drawn smaller";
    }
}

TEST_F(RendererTest, TexturesTakeTheShownSizeWithinCapsAndAreReusedWhileASizeAnimates) {
    EXPECT_EQ(renderer->textureSize("die.3", 67.4f, 67.6f), (std::pair<int, int>{67, 68}));
    // 800 x 1300 is 1,040,000 pixels, about four times the cap of 512 x 512, so both sides shrink
    // by about half, to some 402 x 653. The 1% allows for rounding each side to whole pixels. The
    // background below is over the cap too, yet keeps its size.
    const auto big = renderer->textureSize("panel", 800, 1300);
    EXPECT_LE(double(big.first) * big.second, 512.0 * 512.0 * 1.01);
    EXPECT_NEAR(double(big.first) / big.second, 800.0 / 1300.0, 0.01);
    EXPECT_EQ(renderer->textureSize("theme.bg.2", 576, 1027), (std::pair<int, int>{576, 1027}))
        << "a background is copied as it is";

    DrawItem d = item(DrawItem::Kind::Sprite, 100, 100, 80, 80);
    d.sprite = "die.2";
    renderer->draw({d}, grey);
    EXPECT_EQ(renderer->rasterised(), 1u);
    // Growing a little every frame: the texture it has is stretched, no new ones are made.
    for (int i = 1; i <= 6; i++) {
        // The side grows from 86 to 116, a new size in each frame. Painting a picture for each
        // would make seven in all, counting the first at 80.
        d.w = d.h = 80 + i * 6.0f;
        renderer->draw({d}, grey);
    }
    EXPECT_EQ(renderer->rasterised(), 1u);
    // Once the size holds still, it gets its own texture.
    for (int i = 0; i < 5; i++) renderer->draw({d}, grey);
    EXPECT_EQ(renderer->rasterised(), 2u);
}

// A background is made larger than the screen; the software renderer keeps only the part on screen, and
// that part shows exactly the pixels of the whole picture placed where the item is.
TEST_F(RendererTest, ABackgroundKeepsOnlyThePartOnScreenAndShowsTheSamePixels) {
    struct Case {
        const char* what;
        float cx, cy, w, h, angle;
        // Pixels of the picture that the cache should hold. In the second case the picture runs
        // from x -80 to 160 and from y 20 to 280, so 160 x 180 of it is on screen. The turned one
        // is kept whole at 300 x 400.
        size_t keptPixels;
    };
    const Case cases[] = {
        {"centred and larger than the screen", 100, 100, 300, 400, 0, 200 * 200},
        {"off to the left and below", 40, 150, 240, 260, 0, 160 * 180},
        {"inside the screen", 100, 100, 120, 160, 0, 120 * 160},
        {"turned: every pixel may come into view", 100, 100, 300, 400, 90, 300 * 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new renderer for each case, so that cachedBytes() covers this one picture, at 4 bytes
        // a pixel.
        sdlwin::Renderer r(sdl, font, art);
        DrawItem bg = item(DrawItem::Kind::Sprite, c.cx, c.cy, c.w, c.h);
        bg.sprite = "theme.bg.1";
        bg.angle = c.angle;
        r.draw({bg}, grey);
        EXPECT_EQ(r.cachedBytes(), c.keptPixels * 4);
        // The mapping from screen to picture below is a plain shift, which holds only for a
        // picture that is not turned.
        if (c.angle != 0) continue;
        const engine::Pixmap whole = art.draw("theme.bg.1", int(c.w), int(c.h));
        const int left = int(c.cx - c.w / 2), top = int(c.cy - c.h / 2);
        for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 199}, {199, 199}, {100, 100}, {37, 163}}) {
            const int px = x - left, py = y - top;
            // Screen points that miss the picture are passed over. For the 120 x 160 case, which
            // starts at (40, 20), that leaves just the centre point.
            if (px < 0 || py < 0 || px >= whole.width || py >= whole.height) continue;
            const auto p = whole.at(px, py);
            // The limit is below one colour level, 1/255 or about 0.004, so the pixels must be
            // equal.
            EXPECT_LT(dist(at(x, y), {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1}), 0.002f) << x << "," << y;
        }
    }
}

// Painting only what changed must leave exactly the picture a full repaint makes, frame after frame.
TEST_F(RendererTest, WhatLiesUnderAPictureShowsWhereverThePictureLetsItThrough) {
    // Red below an opaque backdrop: only a backdrop drawn whole, untinted by alpha and square to the screen
    // over the entire picture hides it; every other one lets some red through somewhere.
    struct Case {
        const char* what;
        float alpha, angle, side;
        int x, y;  ///< where to look for red
        bool redShows;
    };
    // A square turned by 20 degrees leaves the screen's corner at (1, 1) bare, and one of side 150
    // starts at pixel 25, so (10, 10) is bare too.
    const Case cases[] = {
        {"opaque and over everything", 1, 0, 200, 100, 100, false},
        {"opaque and over everything, at a corner", 1, 0, 200, 1, 1, false},
        {"see-through", 0.5f, 0, 200, 100, 100, true},
        {"turned", 1, 20, 200, 1, 1, true},
        {"smaller than the screen", 1, 0, 150, 10, 10, true},
    };
    const engine::Color red{1, 0, 0, 1};
    for (const Case& c : cases) {
        DrawItem under = item(DrawItem::Kind::Fill, 100, 100, 200, 200);
        under.color = red;
        DrawItem back = item(DrawItem::Kind::Sprite, 100, 100, c.side, c.side);
        back.sprite = "theme.bg.1";
        back.color.a = c.alpha;
        back.angle = c.angle;
        // The backdrop alone over grey is the reference. Grey has 0.2 of red, so where the red
        // fill shows fully the channel rises by 0.8, and through a half transparent backdrop by
        // 0.4, both well over the 0.1 asked for. Where it is hidden, the two pictures must be
        // identical.
        renderer->draw({back}, grey);
        const engine::Color alone = at(c.x, c.y);
        renderer->draw({under, back}, grey);
        const engine::Color over = at(c.x, c.y);
        if (c.redShows)
            EXPECT_GT(over.r - alone.r, 0.1f) << c.what;
        else
            EXPECT_EQ(dist(over, alone), 0.0f) << c.what;
    }
}

TEST_F(RendererTest, AnItemMovingApartFromTheOneDrawnAfterItRepaintsOnlyWhereItWas) {
    DrawItem back = item(DrawItem::Kind::Sprite, 100, 100, 200, 200);
    back.sprite = "theme.bg.1";
    DrawItem die = item(DrawItem::Kind::Sprite, 40, 150, 30, 30);
    die.sprite = "die.3";
    DrawItem label = item(DrawItem::Kind::Text, 140, 30, 80, 24);
    label.text = "Score";
    label.fontPx = 18;
    renderer->draw({back, die, label}, grey, true);
    // The label's box as left, top, width and height: 140 - 80 / 2 = 100 and 30 - 24 / 2 = 18. The
    // die stays within x 25 to 71 and y 135 to 165, so neither its old nor its new place comes
    // near it.
    const SDL_Rect labelBox{100, 18, 80, 24};
    for (int frame = 0; frame < 4; frame++) {
        die.cx += 4;
        ASSERT_TRUE(renderer->draw({back, die, label}, grey, true));
        for (const SDL_Rect& r : renderer->lastDamage())
            EXPECT_FALSE(SDL_HasIntersection(&r, &labelBox)) << "frame " << frame << ": the label is repainted";
    }
}

TEST_F(RendererTest, RepaintingOnlyWhatChangedGivesTheFullPicture) {
    // A second surface with its own renderer gets the same items but repaints everything in each
    // frame. It is the reference that the partly repainted one is compared with.
    SDL_Surface* fullSurface = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* fullSdl = SDL_CreateSoftwareRenderer(fullSurface);
    auto full = std::make_unique<sdlwin::Renderer>(fullSdl, font, art);

    DrawItem back = item(DrawItem::Kind::Sprite, 100, 100, 200, 200);
    back.sprite = "theme.bg.1";
    DrawItem die = item(DrawItem::Kind::Sprite, 40, 40, 50, 50);
    die.sprite = "die.5";
    DrawItem ring = item(DrawItem::Kind::Sprite, 120, 120, 90, 90);
    ring.sprite = "theme.circle.2";
    DrawItem label = item(DrawItem::Kind::Text, 100, 180, 60, 24);
    label.text = "0";
    label.fontPx = 20;
    DrawItem shade = item(DrawItem::Kind::Fill, 150, 50, 40, 40);
    shade.color = {0, 0, 0, 0.5f};
    DrawItem inList = item(DrawItem::Kind::Sprite, 60, 140, 40, 40);
    inList.sprite = "die.2";
    inList.clipped = true;
    inList.clip = {40, 120, 40, 30};

    long smallest = 200 * 200;
    for (int frame = 0; frame < 24; frame++) {
        std::vector<DrawItem> items{back, ring, die, label, inList};
        // Shown in frames 0 to 2, 6 to 8 and so on. A vanished item must have its old area
        // repainted, though it is no longer in the list.
        if (frame % 6 < 3) items.push_back(shade);           // comes and goes
        if (frame >= 12) std::swap(items[1], items[2]);      // the die goes under the ring
        // Index 3 is the label in either order of ring and die. It is missing for this one frame
        // and back in the next.
        if (frame == 20) items.erase(items.begin() + 3);     // the label goes
        renderer->draw(items, grey, true);
        full->draw(items, grey, false);
        long damaged = 0;
        for (const auto& r : renderer->lastDamage()) damaged += long(r.w) * r.h;
        // The first frame is left out, as it has no earlier picture to build on.
        if (frame > 0) smallest = std::min(smallest, damaged);
        int different = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 200; x++) {
                const uint8_t* a = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
                const uint8_t* b = static_cast<const uint8_t*>(fullSurface->pixels) + y * fullSurface->pitch + x * 4;
                // A difference of one level is let through as blending rounding. Alpha, the fourth
                // byte, is not compared.
                for (int k = 0; k < 3; k++) different += std::abs(int(a[k]) - int(b[k])) > 1;
            }
        ASSERT_EQ(different, 0) << "frame " << frame;
        // Next frame: things move, turn and change.
        die.cx += 3;
        die.cy += frame % 2 ? 1 : 2;
        ring.angle += 7;
        label.text = std::to_string(frame * 7);
        // The clip stays put while the item climbs out of it: after 20 moves its centre is at y
        // 100 and its lower edge at 120, the clip's top, so from then on nothing of it shows.
        inList.cy -= 2;
    }
    EXPECT_LT(smallest, 200 * 200 / 2) << "a frame where little moved repaints little";

    // Nothing changed: nothing is painted.
    std::vector<DrawItem> still{back, die};
    // This draw takes the screen from the loop's last items to these two; the one after it is the
    // first with nothing to change.
    renderer->draw(still, grey, true);
    EXPECT_FALSE(renderer->draw(still, grey, true));
    EXPECT_TRUE(renderer->lastDamage().empty());
    // A full repaint when asked, or when the background colour changes.
    EXPECT_TRUE(renderer->draw(still, grey, false));
    // The items are the same, but the background may show anywhere, so a new colour has to count
    // as a change.
    EXPECT_TRUE(renderer->draw(still, {0, 0, 1, 1}, true));

    full.reset();
    SDL_DestroyRenderer(fullSdl);
    SDL_FreeSurface(fullSurface);
}

// A score counting up (or swelling before each point) gets no texture of its own per value: the cache keeps
// what the screen shows, and once the score holds still it is cached and the screen goes back to rest.
TEST_F(RendererTest, AScoreCountingUpLeavesTheCacheHoldingOnlyTheScreensWorth) {
    struct Case {
        const char* what;
        float swell;  ///< extra pixels of font size at each value, 0 for none
    };
    const Case cases[] = {{"counting up", 0}, {"counting up and swelling", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sdlwin::Renderer r(sdl, font, art);
        DrawItem back = item(DrawItem::Kind::Sprite, 100, 100, 200, 200);
        back.sprite = "theme.bg.1";
        DrawItem die = item(DrawItem::Kind::Sprite, 40, 150, 40, 40);
        die.sprite = "die.3";
        DrawItem label = item(DrawItem::Kind::Text, 100, 30, 120, 30);
        label.text = "Score";
        label.fontPx = 18;
        DrawItem score = item(DrawItem::Kind::Text, 100, 70, 120, 40);
        score.fontPx = 24;
        // Changes the outer score item, then returns a copy of the whole screen. With a swell of 6
        // the font is 24 on even frames and 30 on odd ones, so both the text and its size keep
        // changing.
        const auto screen = [&](int value, int frame) {
            score.text = std::to_string(value);
            score.fontPx = 24 + (frame % 2 ? c.swell : 0);
            return std::vector<DrawItem>{back, die, label, score};
        };
        int frame = 0;
        for (int value = 1; value <= 1000; value++)
            for (int hold = 0; hold < 2; hold++) {  // each value stays two frames
                r.draw(screen(value, frame++), grey, true);
                // Four items are on screen, and the cache may hold no more than that however many
                // values have gone by.
                ASSERT_LE(r.cachedTextures(), 4u) << "value " << value;
            }
        EXPECT_LE(r.cachedBytes(), backend::screenBudget(200, 200));
        EXPECT_GE(r.textsForOneFrame(), 1000u) << "the values were drawn";
        const engine::Color white{1, 1, 1, 1};
        EXPECT_GT(countNear(white, 0.2f, 40, 50, 160, 90), 20) << "the last value shows";
        // Drawn from a texture of its frame, it looks as it would from the cache.
        const std::vector<uint8_t> counted(static_cast<uint8_t*>(surface->pixels),
                                           static_cast<uint8_t*>(surface->pixels) + surface->pitch * surface->h);
        // The frame count has already moved on, so frame - 1 repeats the last frame drawn, swell
        // included. A new renderer paints it over the same surface, and the bytes must match those
        // saved before.
        sdlwin::Renderer(sdl, font, art).draw(screen(1000, frame - 1), grey);
        EXPECT_TRUE(std::equal(counted.begin(), counted.end(), static_cast<uint8_t*>(surface->pixels)));

        // Held still, the score is cached and the screen stops repainting.
        score.fontPx = 24;
        const std::vector<DrawItem> still{back, die, label, score};
        // One draw more than kQuietFrames, so the text has been quiet long enough to be cached.
        // After that a draw neither paints nor makes another one-frame texture.
        for (uint64_t f = 0; f <= backend::ChangingTexts::kQuietFrames; f++) r.draw(still, grey, true);
        const uint64_t oneFrame = r.textsForOneFrame();
        EXPECT_FALSE(r.draw(still, grey, true));
        EXPECT_EQ(r.textsForOneFrame(), oneFrame);
        EXPECT_EQ(r.cachedTextures(), 5u) << "what the screen shows, and the value the count started from";
    }
}

// Pictures seen once and not again (every size a die was shown at, a dialog closed) go once the cache is
// over a few screens' worth, however much lies in memory.
TEST_F(RendererTest, ColdTexturesGoPastAFewScreensWorth) {
    const FlatArt flat;
    sdlwin::Renderer r(sdl, font, flat);
    // Each picture takes 100 x 100 x 4 = 40,000 bytes, so all 60 come to 2.4 million, 15 times the
    // 160,000 bytes of this screen. Three frames apiece still mean one painting apiece, which the
    // count of 60 checks.
    for (int i = 0; i < 60; i++) {
        DrawItem s = item(DrawItem::Kind::Sprite, 100, 100, 100, 100);
        s.sprite = "picture." + std::to_string(i);
        for (int f = 0; f < 3; f++) r.draw({s}, grey);
    }
    ASSERT_EQ(flat.asked.size(), 60u);
    DrawItem now = item(DrawItem::Kind::Sprite, 100, 100, 100, 100);
    now.sprite = "picture.now";
    // Many frames of a single picture leave the other 60 unused long enough to be dropped.
    for (int f = 0; f < 200; f++) r.draw({now}, grey);
    EXPECT_LE(r.cachedBytes(), backend::screenBudget(200, 200));
    EXPECT_GT(r.cachedTextures(), 1u) << "some cold ones stay, within the budget";
}

// When a scene goes, what only it drew goes with it, before the next scene's pictures are made (both at
// once would be the peak); what the next scene draws too is kept as it is.
TEST_F(RendererTest, TheTexturesOfAGoneSceneAreFreed) {
    struct WatchedArt : FlatArt {
        std::function<void()> drawing;
        engine::Pixmap draw(const std::string& id, int w, int h) const override {
            if (drawing) drawing();
            return FlatArt::draw(id, w, h);
        }
    } flat;
    sdlwin::Renderer r(sdl, font, flat);
    size_t heldAtLastDraw = 0;
    // Runs just before a picture is painted, so it notes how many textures exist at that moment,
    // which the state after draw() could not show.
    flat.drawing = [&] { heldAtLastDraw = r.cachedTextures(); };
    DrawItem back = item(DrawItem::Kind::Sprite, 100, 100, 200, 200);
    back.sprite = "backdrop";
    DrawItem logo = item(DrawItem::Kind::Sprite, 100, 60, 120, 60);
    logo.sprite = "logo";
    DrawItem title = item(DrawItem::Kind::Text, 100, 150, 160, 30);
    title.text = "Dice Fuse";
    title.fontPx = 24;
    r.draw({back, logo, title}, grey);
    r.draw({back, logo, title}, grey);
    ASSERT_EQ(r.cachedTextures(), 3u);

    DrawItem board = item(DrawItem::Kind::Sprite, 100, 120, 160, 160);
    board.sprite = "board";
    // Has to come before the new scene's first draw, so that the old textures can go before new
    // ones are made. Only the backdrop is left when the board is painted, hence the 1 below.
    r.sceneChanged();
    r.draw({back, board}, grey);
    EXPECT_EQ(heldAtLastDraw, 1u) << "the board was drawn after the logo and the title had gone";
    EXPECT_EQ(r.cachedTextures(), 2u) << "the logo and the title went with their scene";
    // The backdrop's 40,000 pixels and the board's 25,600, at 4 bytes each, make 262,400 bytes.
    EXPECT_EQ(r.cachedBytes(), size_t(200 * 200 + 160 * 160) * 4);
    const auto asked = [&](const std::string& id) {
        return std::count_if(flat.asked.begin(), flat.asked.end(), [&](const auto& a) { return std::get<0>(a) == id; });
    };
    EXPECT_EQ(asked("backdrop"), 1) << "the picture both scenes show is not drawn again";
    // Without a scene change, a picture unused for a frame stays.
    r.draw({back}, grey);
    EXPECT_EQ(r.cachedTextures(), 2u);
}

}  // namespace
#endif
