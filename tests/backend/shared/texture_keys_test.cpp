#include "backend/shared/texture_keys.h"

#include <gtest/gtest.h>

#include <functional>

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
    for (const Case& c : cases) EXPECT_EQ(backend::textureSize(c.background, c.w, c.h), c.size) << c.what;
}

TEST(TextureKeys, ATextsKeyChangesWithItsPictureAndNotWithWhereItIsOrItsTint) {
    DrawItem base;
    base.kind = DrawItem::Kind::Text;
    base.text = "Best";
    base.w = 120, base.h = 40, base.fontPx = 20;
    const backend::TextKey key = backend::textKey(base);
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

}  // namespace
