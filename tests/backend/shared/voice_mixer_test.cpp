/*
 * Runs the voice mixer without a sound device and compares its 16-bit output sample by sample.
 * Clips are started as one-shots or loops, and `mix` then fills buffers of the sizes a device
 * might ask for, moving each playing voice on. Volume, stop and pause act between those calls, and
 * a voice's position must survive from one call to the next.
 */
#include "backend/shared/voice_mixer.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using backend::VoiceMixer;

// These clips live as long as the program, which matters because the mixer holds a view of the
// samples: the last test finds a voice's clip at the very address of `kSteps`.
const std::vector<int16_t> kShort{100, 200, 300};
const std::vector<int16_t> kA{1000, -1000};
const std::vector<int16_t> kB{2000, -3000};
const std::vector<int16_t> kLoud{30000, -30000};
const std::vector<int16_t> kSteps{1, 2, 3};
// Holds both ends of the 16-bit range, where scaling goes wrong first. At half volume 32767 gives
// 16383, the fraction dropped.
const std::vector<int16_t> kScale{1000, -1000, 32767, -32768};
const std::vector<int16_t> kRamp = [] {
    std::vector<int16_t> r(700);
    std::iota(r.begin(), r.end(), int16_t(0));
    return r;
}();

// The expected output of a looped ramp: 1300 samples with period 700 count 0 to 699, then 0 to
// 599.
std::vector<int16_t> ramp(size_t n, size_t period) {
    std::vector<int16_t> r(n);
    for (size_t i = 0; i < n; i++) r[i] = int16_t(i % period);
    return r;
}

struct MixCase {
    std::string name;
    std::function<void(VoiceMixer&)> start;
    std::vector<size_t> calls;  ///< the sizes of the successive mix() calls, as the device asks
    std::vector<int16_t> out;   ///< every call's output, in order
    // How many voices are still playing after the last call; paused voices count, finished
    // one-shots do not.
    int playingAfter;
};

TEST(VoiceMixer, MixesItsVoices) {
    const std::vector<MixCase> cases{
        {"a one-shot ends and frees its voice", [](VoiceMixer& m) { m.playOneShot(kShort, 1); }, {5},
         {100, 200, 300, 0, 0}, 0},
        {"two voices sum", [](VoiceMixer& m) { m.playOneShot(kA, 1), m.playOneShot(kB, 1); }, {2}, {3000, -4000}, 0},
        {"the sum saturates both ways", [](VoiceMixer& m) { m.playOneShot(kLoud, 1), m.playOneShot(kLoud, 1); },
         {2}, {32767, -32768}, 0},
        {"a loop wraps exactly, across calls", [](VoiceMixer& m) { m.playLoop(0, kSteps, 1); }, {2, 2, 4},
         {1, 2, 3, 1, 2, 3, 1, 2}, 1},
        {"a loop wraps exactly across the mixer's blocks", [](VoiceMixer& m) { m.playLoop(1, kRamp, 1); }, {1300},
         ramp(1300, 700), 1},
        {"half volume halves", [](VoiceMixer& m) { m.playOneShot(kScale, 0.5f); }, {4}, {500, -500, 16383, -16384}, 0},
        {"volume 0 is silent", [](VoiceMixer& m) { m.playOneShot(kScale, 0); }, {4}, {0, 0, 0, 0}, 0},
        {"volume above 1 plays at full", [](VoiceMixer& m) { m.playOneShot(kScale, 3); }, {4}, kScale, 0},
        {"a changed volume applies from the next sample",
         [](VoiceMixer& m) { m.setVolume(m.playOneShot(kA, 1), 0.5f); }, {2}, {500, -500}, 0},
        {"a stopped voice is silent and free", [](VoiceMixer& m) { m.playLoop(0, kSteps, 1), m.stop(0); }, {2},
         {0, 0}, 0},
        {"paused: silence, and every voice stays where it was",
         [](VoiceMixer& m) { m.playOneShot(kShort, 1), m.playLoop(0, kSteps, 1), m.setPaused(true); }, {3},
         {0, 0, 0}, 2},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceMixer m;
        c.start(m);
        std::vector<int16_t> out;
        for (size_t n : c.calls) {
            // The filler makes a mixer that adds to the buffer, or leaves it alone when silent,
            // fail.
            std::vector<int16_t> buf(n, int16_t(12345));  // whatever the device's buffer held before
            m.mix(buf);
            out.insert(out.end(), buf.begin(), buf.end());
        }
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(m.playingCount(), c.playingAfter);
    }
}

TEST(VoiceMixer, ResumingCarriesOnWherePausingStopped) {
    VoiceMixer m;
    m.playLoop(0, kSteps, 1);
    std::vector<int16_t> buf(2);
    m.mix(buf);
    m.setPaused(true);
    m.mix(buf);
    EXPECT_EQ(buf, (std::vector<int16_t>{0, 0}));
    m.setPaused(false);
    m.mix(buf);
    // The first call took 1 and 2, the paused one moved nothing, so 3 comes next and the loop
    // wraps to 1.
    EXPECT_EQ(buf, (std::vector<int16_t>{3, 1}));
}

TEST(VoiceMixer, OneShotsNeverTakeALoopVoiceAndAreDroppedWhenAllSharedVoicesPlay) {
    VoiceMixer m;
    m.playLoop(0, kSteps, 0.25f);
    std::vector<int> got;
    for (int i = 0; i < 17; i++) got.push_back(m.playOneShot(kRamp, 1));
    std::vector<int> want;
    // Shared voices start after the loop voices and are handed out from the lowest number up; -1
    // means none was free.
    for (int v = VoiceMixer::kLoopVoices; v < VoiceMixer::kVoices; v++) want.push_back(v);
    want.insert(want.end(), 3, -1);
    EXPECT_EQ(got, want) << "14 shared voices take 14 one-shots; the last 3 find none";
    EXPECT_FALSE(m.playing(1)) << "the free loop voice stays free";
    EXPECT_EQ(m.volume(0), VoiceMixer::kFullVolume / 4) << "the loop plays on untouched";
    EXPECT_EQ(m.clip(0).data(), kSteps.data());
    // One effect ends: its voice serves the next one.
    m.stop(5);
    EXPECT_EQ(m.playOneShot(kShort, 1), 5);
}

}  // namespace
