/*
 * Encodes a five-sample clip with encodeWav() and checks the 44-byte header field by field, then
 * each 16-bit sample after it.
 */
#if DF_HAVE_WINDOW
#include "backend/sdl/wav.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The top byte is widened before its shift, as a value of 128 or more moved up 24 bits does not
// fit an int.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

TEST(Wav, ImageIsAPcmMonoFile) {
    engine::SoundClip c;
    c.sampleRate = 22050;
    c.samples = {0, 1000, -1000, 32767, -32768};
    const auto w = sdlwin::encodeWav(c);
    ASSERT_EQ(w.size(), 44u + 10u);
    EXPECT_EQ(std::memcmp(w.data(), "RIFF", 4), 0);
    // The RIFF size leaves out the 8 bytes up to and including itself: 54 - 8 = 46.
    EXPECT_EQ(le32(&w[4]), 36u + 10u);
    EXPECT_EQ(std::memcmp(&w[8], "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(&w[16]), 16u);
    EXPECT_EQ(le16(&w[20]), 1);  // PCM
    EXPECT_EQ(le16(&w[22]), 1);  // mono
    EXPECT_EQ(le32(&w[24]), 22050u);
    // Bytes a second: 22050 samples of 2 bytes.
    EXPECT_EQ(le32(&w[28]), 44100u);
    EXPECT_EQ(le16(&w[32]), 2);
    EXPECT_EQ(le16(&w[34]), 16);
    EXPECT_EQ(std::memcmp(&w[36], "data", 4), 0);
    EXPECT_EQ(le32(&w[40]), 10u);
    for (size_t i = 0; i < c.samples.size(); i++) EXPECT_EQ(int16_t(le16(&w[44 + 2 * i])), c.samples[i]);
}

}  // namespace
#endif
