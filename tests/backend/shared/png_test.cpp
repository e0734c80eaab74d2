/*
 * Checks PNG encoding and decoding, in memory and through files on disk. Generated pictures go
 * through the encoder and back, so a matching fault in both halves could cancel out; a second test
 * therefore builds an RGB file by hand with zlib and gives it to the decoder alone. Failing input
 * must return false, and the `why` text is printed whenever a decode that should succeed does not.
 */
#include "backend/shared/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

namespace {

// Each channel follows its own formula of x and y, so swapped channels, swapped axes or a shifted
// row show up as a mismatch. Alpha varies too, which catches an encoder that drops it.
backend::Image pattern(int w, int h) {
    backend::Image img;
    img.width = w, img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 13), p[2] = uint8_t((x ^ y) * 3), p[3] = uint8_t(255 - x);
        }
    return img;
}

TEST(Png, RoundTripKeepsEveryPixel) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{17, 5}, std::pair{540, 960}}) {
        const backend::Image img = pattern(w, h);
        backend::Image back;
        std::string why;
        ASSERT_TRUE(backend::decodePng(backend::encodePng(img), back, why)) << why;
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.rgba, img.rgba);
    }
}

TEST(Png, FilesCompressFlatPictures) {
    backend::Image flat;
    flat.width = 540, flat.height = 960;
    // Every byte is 40, alpha included: 2,073,600 bytes in all, so the limit of 20,000 asks for
    // better than a hundredfold.
    flat.rgba.assign(size_t(540) * 960 * 4, 40);
    EXPECT_LT(backend::encodePng(flat).size(), 20000u);
}

// A file made the way other encoders make them: RGB, every row filter.
TEST(Png, ReadsRgbAndEveryRowFilter) {
    // Five rows because the row number doubles as the filter number below, giving each of the five
    // PNG filters one row.
    const int w = 4, h = 5;
    std::vector<uint8_t> raw;
    std::vector<uint8_t> pixels(size_t(w) * h * 3);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i * 11 + 3);
    // Neighbours left of or above the picture count as 0, as the PNG filters define them.
    auto px = [&](int x, int y, int c) -> int {
        if (x < 0 || y < 0) return 0;
        return pixels[(size_t(y) * w + x) * 3 + c];
    };
    for (int y = 0; y < h; y++) {
        const int filter = y;  // 0 none, 1 sub, 2 up, 3 average, 4 paeth
        raw.push_back(uint8_t(filter));
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++) {
                // Left, above and above-left, taken from the unfiltered pixels, since the decoder
                // predicts from bytes it has already restored.
                const int a = px(x - 1, y, c), b = px(x, y - 1, c), d = px(x - 1, y - 1, c);
                int pred = 0;
                if (filter == 1) pred = a;
                if (filter == 2) pred = b;
                if (filter == 3) pred = (a + b) / 2;
                if (filter == 4) {
                    const int p = a + b - d, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - d);
                    // Ties go to left first, then above, then above-left; another order would
                    // predict differently from the decoder.
                    pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : d;
                }
                // The difference wraps modulo 256 and the decoder's addition wraps back. In row 1
                // (sub), red at x 1 is 168 and its left neighbour 135, so 33 is stored.
                raw.push_back(uint8_t(px(x, y, c) - pred));
            }
    }
    uLongf zs = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(zs);
    compress(z.data(), &zs, raw.data(), uLong(raw.size()));
    // `compress` has set `zs` to the length really written; the unused tail of the bound must not
    // enter the chunk.
    z.resize(zs);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, std::vector<uint8_t> data) {
        const uint32_t n = uint32_t(data.size());
        for (int i = 3; i >= 0; i--) file.push_back(uint8_t(n >> (8 * i)));
        // The checksum starts here, past the length field, because a PNG chunk's CRC covers only
        // its type and data.
        const size_t start = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), data.begin(), data.end());
        const uint32_t crc = uint32_t(crc32(0, file.data() + start, uInt(file.size() - start)));
        for (int i = 3; i >= 0; i--) file.push_back(uint8_t(crc >> (8 * i)));
    };
    // Sizes are four-byte big-endian, then 8 bits a channel and colour type 2, plain RGB.
    chunk("IHDR", {0, 0, 0, uint8_t(w), 0, 0, 0, uint8_t(h), 8, 2, 0, 0, 0});
    chunk("IDAT", z);
    chunk("IEND", {});
    backend::Image img;
    std::string why;
    ASSERT_TRUE(backend::decodePng(file, img, why)) << why;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            for (int c = 0; c < 3; c++) EXPECT_EQ(img.rgba[(size_t(y) * w + x) * 4 + c], px(x, y, c)) << x << "," << y;
            // RGB carries no alpha, so the decoder has to fill in opaque.
            EXPECT_EQ(img.rgba[(size_t(y) * w + x) * 4 + 3], 255);
        }
}

TEST(Png, DamagedFilesAreRefused) {
    const auto good = backend::encodePng(pattern(8, 8));
    backend::Image img;
    std::string why;
    auto flipped = good;
    flipped[40] ^= 0x55;  // inside the image data
    EXPECT_FALSE(backend::decodePng(flipped, img, why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(backend::decodePng({good.begin(), good.begin() + 30}, img, why));
    EXPECT_FALSE(backend::decodePng({'G', 'I', 'F', '8'}, img, why));
}

TEST(Png, WritesAndReadsFiles) {
    const auto path = std::filesystem::temp_directory_path() / "dicefuse-png-test.png";
    std::string why;
    ASSERT_TRUE(backend::writePng(path.string(), pattern(30, 20), why)) << why;
    backend::Image img;
    ASSERT_TRUE(backend::readPng(path.string(), img, why)) << why;
    EXPECT_EQ(img.rgba, pattern(30, 20).rgba);
    // Removed before the next read, which thereby tests a missing file.
    std::filesystem::remove(path);
    EXPECT_FALSE(backend::readPng(path.string(), img, why));
    EXPECT_FALSE(backend::writePng("/nonexistent-dir/x.png", pattern(2, 2), why));
}

}  // namespace
