/*
 * Checks how textures are sized, told apart and budgeted. A sprite's shown size is capped, a text
 * gets a key made from what alters its picture, and a tracker spots texts that change too often to
 * be worth caching. The tracker keeps state from frame to frame: each text of a frame is asked
 * about with its key and the frame number, and then the frame is pruned.
 */
#include "backend/shared/texture_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using backend::DrawItem;

TEST(TextureKeys, ASpriteIsMadeAtItsShownSizeWithinTheCaps) {
    struct Case {
        const char* what;
        bool background;
        float w, h;
        std::pair<int, int> size;
    } cases[] = {
        {"small: as shown, rounded", false, 63.6f, 40.2f, {64, 40}},
        {"under a pixel: one", false, 0.2f, 0, {1, 1}},
        {"large: capped in area, shape kept", false, 1024, 1024, {512, 512}},
        {"long: capped in side", false, 2048, 128, {1024, 64}},
        {"long: capped in area, then in side", false, 2048, 256, {1024, 128}},
        {"a screenful of anything else is capped in area", false, 600, 1000, {397, 661}},
        {"a background is not capped in area", true, 600, 1000, {600, 1000}},
        {"a background is capped at twice the side", true, 1000, 4096, {500, 2048}},
    };
    // The area cap is 512 × 512, or 262144 pixels. 600 × 1000 is scaled by the root of 262144 /
    // 600000, about 0.661, giving 397 × 661. 2048 × 128 has exactly that area, so only the side
    // cap of 1024 halves it.
    for (const Case& c : cases) EXPECT_EQ(backend::textureSize(c.background, c.w, c.h), c.size) << c.what;
}

TEST(TextureKeys, ATextsKeyChangesWithItsPictureAndNotWithWhereItIsOrItsTint) {
    DrawItem base;
    base.kind = DrawItem::Kind::Text;
    base.text = "Best";
    base.w = 120, base.h = 40, base.fontPx = 20;
    const backend::TextKey key = backend::textKey(base);
    // Changes that must leave the key alone; if one entered it, a moving, turning or fading text
    // would need a new texture each frame.
    const std::function<void(DrawItem&)> same[] = {
        [](DrawItem& it) { it.cx = 300, it.cy = 20; },
        [](DrawItem& it) { it.color = {1, 0, 0, 0.5f}; },
        [](DrawItem& it) { it.angle = 30; },
        [](DrawItem& it) { it.fontPx = 20.3f; },  // the same whole pixel size
    };
    for (const auto& change : same) {
        DrawItem it = base;
        change(it);
        EXPECT_EQ(backend::textKey(it), key);
    }
    // Changes that alter the picture itself; a key that missed one would show a stale texture.
    const std::function<void(DrawItem&)> other[] = {
        [](DrawItem& it) { it.text = "Best!"; },
        [](DrawItem& it) { it.fontPx = 21; },
        [](DrawItem& it) { it.w = 121; },
        [](DrawItem& it) { it.h = 60; },
        [](DrawItem& it) { it.align = engine::Text::Align::Left; },
        [](DrawItem& it) { it.fitWidth = true; },
    };
    for (const auto& change : other) {
        DrawItem it = base;
        change(it);
        EXPECT_NE(backend::textKey(it), key);
    }
}

// Frame by frame, which texts of a screen are taken for changing ones (drawn without a cache entry).
TEST(TextureKeys, OnlyTextsWhoseWordsOrSizeChangedInTheLastFramesAreChanging) {
    // One text as a frame shows it: the centre of its box, its words and its font size.
    struct Shown {
        float cx, cy;
        std::string text;
        float px;
    };
    struct Case {
        const char* what;
        std::function<std::vector<Shown>(int frame)> screen;  ///< the texts of frame 1, 2, ...
        // The answer expected for the text at `index` in that frame's list.
        std::function<bool(int frame, size_t index)> changing;
    };
    static constexpr int kCounted = 100;  // frames a score counts up for
    static constexpr int kQuiet = int(backend::ChangingTexts::kQuietFrames);
    // The score's last new value comes at frame 100, so it counts as changing up to frame 100 +
    // kQuiet - 1. In frame 1 nothing is changing, as there is no earlier key to differ from. The
    // sliding label moves 3 pixels a frame, yet keeps its words and size.
    const Case cases[] = {
        {"labels holding still",
         [](int) { return std::vector<Shown>{{100, 40, "Best", 20}, {100, 80, "Score", 20}}; },
         [](int, size_t) { return false; }},
        {"a score counting up beside a label: changing from its first new value until it has held still",
         [](int f) { return std::vector<Shown>{{100, 40, "Score", 20}, {100, 80, std::to_string(std::min(f, kCounted)), 20}}; },
         [](int f, size_t i) { return i == 1 && f >= 2 && f < kCounted + kQuiet; }},
        {"a score swelling at one value",
         [](int f) { return std::vector<Shown>{{100, 80, "42", 20.0f + float(f % 5)}}; },
         [](int f, size_t) { return f >= 2; }},
        {"a label sliding in with a dialog",
         [](int f) { return std::vector<Shown>{{100, 40.0f + 3.0f * float(f), "Restart?", 20}}; },
         [](int, size_t) { return false; }},
        {"two labels at one centre (a shadow under its text) are told apart by their order",
         [](int) { return std::vector<Shown>{{100, 40, "Paused", 22}, {100, 40, "Paused", 20}}; },
         [](int, size_t) { return false; }},
        {"a message gone and another shown in its place later",
         [](int f) {
             // Frames 11 and 12 show nothing, so pruning forgets the place and the new words at
             // frame 13 count as a first showing.
             if (f <= 10) return std::vector<Shown>{{100, 40, "Sound off", 20}};
             if (f <= 12) return std::vector<Shown>{};
             return std::vector<Shown>{{100, 40, "Sound on", 20}};
         },
         [](int, size_t) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend::ChangingTexts changing;
        // Runs well past the end of the count, so the score is also seen settling.
        for (int frame = 1; frame <= kCounted + 2 * kQuiet; frame++) {
            const std::vector<Shown> shown = c.screen(frame);
            for (size_t i = 0; i < shown.size(); i++) {
                DrawItem it;
                it.kind = DrawItem::Kind::Text;
                it.cx = shown[i].cx, it.cy = shown[i].cy, it.w = 120, it.h = 30, it.fontPx = shown[i].px;
                it.text = shown[i].text;
                // Texts are asked about in list order, which is what tells two at one centre
                // apart.
                EXPECT_EQ(changing.changing(it, backend::textKey(it), uint64_t(frame)), c.changing(frame, i))
                    << "frame " << frame << ", text " << i;
            }
            // Comes after all texts of the frame; pruning earlier would drop places that are still
            // to be shown.
            changing.prune(uint64_t(frame));
            EXPECT_EQ(changing.places(), shown.size()) << "frame " << frame << ": places of earlier frames pile up";
        }
    }
}

TEST(TextureKeys, TheBudgetForColdTexturesIsAFewScreensWorth) {
    // Three screens at four bytes a pixel, here 6,220,800 bytes.
    EXPECT_EQ(backend::screenBudget(540, 960), size_t(3) * 540 * 960 * 4);
    EXPECT_EQ(backend::screenBudget(1080, 1920), 4 * backend::screenBudget(540, 960)) << "grows with the screen";
    // A window with no area must still leave some budget.
    EXPECT_GT(backend::screenBudget(0, 0), 0u);
}

}  // namespace
