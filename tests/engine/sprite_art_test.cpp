#include "engine/sprite_art.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

engine::Pixmap picture(int w, int h) {
    engine::Pixmap p;
    p.width = w, p.height = h;
    for (int i = 0; i < w * h; i++)
        for (uint8_t v : {uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * i), uint8_t(255)}) p.rgba.push_back(v);
    return p;
}

// Any part of an enlargement, worked out alone, has the very bytes of that place in the whole: a back end
// paints a background by parts and must show the picture the art would have made whole.
TEST(EnlargePart, GivesTheBytesOfThatPartOfTheWholeEnlargement) {
    const engine::Pixmap small = picture(7, 5);
    constexpr int kW = 15, kH = 11;
    const engine::Pixmap whole = engine::enlarge(small, kW, kH);
    ASSERT_EQ(whole.rgba.size(), size_t(kW * kH * 4));
    struct Case {
        const char* what;
        int x0, y0, cols, rows;
    };
    const Case cases[] = {
        {"all of it", 0, 0, kW, kH},
        {"the top left corner", 0, 0, 4, 3},
        {"one pixel inside", 7, 5, 1, 1},
        {"the last row", 0, kH - 1, kW, 1},
        {"the right edge", kW - 2, 2, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t pitch = size_t(c.cols) * 4 + 8;  // rows further apart than the part is wide
        std::vector<uint8_t> out(pitch * size_t(c.rows), 0xAB);
        engine::enlargePart(small, kW, kH, c.x0, c.y0, c.cols, c.rows, out.data(), pitch);
        int different = 0;
        for (int y = 0; y < c.rows; y++)
            for (int x = 0; x < c.cols; x++) {
                const auto w = whole.at(c.x0 + x, c.y0 + y);
                for (int k = 0; k < 4; k++) different += out[size_t(y) * pitch + size_t(x) * 4 + k] != w[size_t(k)];
            }
        EXPECT_EQ(different, 0);
        for (int y = 0; y < c.rows; y++) EXPECT_EQ(out[size_t(y) * pitch + size_t(c.cols) * 4], 0xAB) << "row " << y;
    }
}

TEST(EnlargePart, KeepsTheOrderOfTheChannelsItIsGiven) {
    engine::Pixmap small = picture(6, 4);
    const engine::Pixmap whole = engine::enlarge(small, 13, 9);
    for (size_t i = 0; i < small.rgba.size(); i += 4) std::swap(small.rgba[i], small.rgba[i + 2]);
    std::vector<uint8_t> out(13 * 9 * 4);
    engine::enlargePart(small, 13, 9, 0, 0, 13, 9, out.data(), 13 * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        ASSERT_EQ(out[i], whole.rgba[i + 2]) << i / 4;
        ASSERT_EQ(out[i + 1], whole.rgba[i + 1]) << i / 4;
        ASSERT_EQ(out[i + 2], whole.rgba[i]) << i / 4;
    }
}

}  // namespace
