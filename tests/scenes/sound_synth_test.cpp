/*
 * Checks the sound synthesizer by measuring the samples it returns, and then the on-disk cache in
 * front of it. The first group makes clips by id and tests numbers taken from them: peak level,
 * mean, loudness over a time window, and a pitch estimate from sign changes. The cache group uses
 * direct synthesis as the reference, and a clip obtained through the cache must match it sample
 * for sample. That comparison rests on synthesis being repeatable, which has its own test here.
 * Each cache test works in its own temporary folder, so no file carries over between them.
 */
#include "scenes/sound_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "temp_folder.h"

namespace {

using scenes::sound::Clip;

int peak(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int m = 0;
    // Widening to int before abs keeps -32768 measurable as 32768, which an int16_t could not
    // hold. The default end is cut to the vector's size.
    for (size_t i = from; i < std::min(to, s.size()); i++) m = std::max(m, std::abs(int(s[i])));
    return m;
}

/// Sign changes per second over [from, to): a rough pitch.
double crossingRate(const Clip& c, double from, double to) {
    // Seconds become sample indexes, rounded down: 0.065 s at 44100 is 2866. The end is cut to the
    // clip's length, but the start is not, so it must lie inside the clip, as b - a is unsigned.
    const size_t a = size_t(from * c.sampleRate), b = std::min(c.samples.size(), size_t(to * c.sampleRate));
    int n = 0;
    for (size_t i = a + 1; i < b; i++)
        if ((c.samples[i - 1] < 0) != (c.samples[i] < 0)) n++;
    // A plain tone changes sign twice per cycle, so 440 Hz reads as about 880. The value is good
    // for comparing clips, not as a frequency in hertz.
    return n / (double(b - a) / c.sampleRate);
}

// Loudness as a fraction of full scale: a constant level of 16384 gives 0.5. The window follows
// the same rules as in crossingRate.
double rms(const Clip& c, double from, double to) {
    const size_t a = size_t(from * c.sampleRate), b = std::min(c.samples.size(), size_t(to * c.sampleRate));
    double sum = 0;
    for (size_t i = a; i < b; i++) sum += double(c.samples[i]) * c.samples[i];
    return std::sqrt(sum / double(b - a)) / 32768.0;
}

TEST(SoundSynth, EveryClipIsAudibleUnclippedAndCentred) {
    // The count is fixed on purpose: adding or removing a clip means changing it here too.
    ASSERT_EQ(scenes::sound::clipIds().size(), 12u);
    for (const auto& id : scenes::sound::clipIds()) {
        SCOPED_TRACE(id);
        const Clip c = scenes::sound::synthesize(id);
        ASSERT_EQ(c.sampleRate, 44100);
        ASSERT_FALSE(c.samples.empty());
        const int p = peak(c.samples);
        // In whole numbers the peak must lie between 9830 and 31128, both excluded.
        EXPECT_GT(p, 32767 * 3 / 10);
        EXPECT_LT(p, 32767 * 95 / 100) << "too close to clipping";
        double mean = 0;
        for (int16_t s : c.samples) mean += s;
        mean /= double(c.samples.size());
        // A mean away from zero is a constant offset in the wave; up to about 655 either way is
        // accepted.
        EXPECT_LT(std::fabs(mean), 32767 * 0.02);
    }
}

TEST(SoundSynth, EffectsAreShortAndStartAndEndInSilence) {
    for (const auto& id : scenes::sound::clipIds()) {
        // The music is long and loops, so the limits for short effects do not fit it.
        if (id == "music") continue;
        SCOPED_TRACE(id);
        const Clip c = scenes::sound::synthesize(id);
        EXPECT_FALSE(c.loop);
        EXPECT_GE(c.seconds(), 0.03);
        EXPECT_LE(c.seconds(), 1.0);
        EXPECT_LT(std::abs(c.samples.front()), 300) << "click at the start";
        EXPECT_LT(std::abs(c.samples.back()), 50) << "click at the end";
    }
}

TEST(SoundSynth, MusicLoopsWithoutASeam) {
    const Clip c = scenes::sound::synthesize("music");
    EXPECT_TRUE(c.loop);
    EXPECT_GE(c.seconds(), 8.0);
    EXPECT_LE(c.seconds(), 24.0);
    // The step across the loop point is no bigger than the steps inside the music.
    int inner = 0;
    // The samples are promoted to int before subtracting, so even a jump from -32768 to 32767 does
    // not overflow.
    for (size_t i = 1; i < c.samples.size(); i++) inner = std::max(inner, std::abs(c.samples[i] - c.samples[i - 1]));
    EXPECT_LE(std::abs(c.samples.front() - c.samples.back()), inner);
    // No silent gap at either end: the tails of the last bar ring into the first.
    const double end = c.seconds();
    EXPECT_GT(rms(c, 0, 0.3), 0.02);
    EXPECT_GT(rms(c, end - 0.3, end), 0.02);
    // Gentle: well below full scale on average.
    EXPECT_LT(rms(c, 0, end), 0.25);
}

TEST(SoundSynth, SameIdSameSamplesAndTheRateIsHonoured) {
    for (const char* id : {"destroy", "swipe", "merge"}) {
        // Two separate calls must agree exactly, so any noise in a clip has to come out the same
        // on every call.
        const Clip a = scenes::sound::synthesize(id), b = scenes::sound::synthesize(id);
        EXPECT_EQ(a.samples, b.samples) << id;
        const Clip half = scenes::sound::synthesize(id, 22050);
        EXPECT_EQ(half.sampleRate, 22050);
        // One sample of slack allows for rounding: 4411 samples halve to 2205.5, and both 2205 and
        // 2206 pass.
        EXPECT_NEAR(double(half.samples.size()), a.samples.size() / 2.0, 1.0) << id;
    }
}

TEST(SoundSynth, PitchesMoveTheWayTheEventsDo) {
    const Clip merge = scenes::sound::synthesize("merge");
    EXPECT_GT(crossingRate(merge, 0.16, 0.3), crossingRate(merge, 0.0, 0.065)) << "a merge rises";
    const Clip back = scenes::sound::synthesize("dragback");
    EXPECT_LT(crossingRate(back, 0.15, 0.22), crossingRate(back, 0.0, 0.07)) << "a drag back falls";
    const Clip placed = scenes::sound::synthesize("placed"), click = scenes::sound::synthesize("click");
    // The factor asks for a clear gap: if the landing reads 400, the click must read above 1600.
    EXPECT_LT(crossingRate(placed, 0, 0.05) * 4, crossingRate(click, 0, 0.03)) << "a landing thuds, a click ticks";
}

TEST(SoundSynth, EachStepOfAChainMergesHigher) {
    // A chain's steps play the merge higher and higher: the same notes, a whole tone up per step.
    const char* steps[] = {"merge", "merge2", "merge3", "merge4", "merge5"};
    // Starting from zero, the first step only has to cross zero at all; each later one is held
    // against the step before it.
    double below = 0;
    for (const char* id : steps) {
        SCOPED_TRACE(id);
        const double rate = crossingRate(scenes::sound::synthesize(id), 0.0, 0.3);
        // A whole tone is a factor of about 1.12, so asking for 1.05 leaves room for the roughness
        // of the estimate: after 1000, a reading near 1122 passes and 1050 does not.
        EXPECT_GT(rate, below * 1.05);
        below = rate;
    }
}

TEST(SoundSynth, ClipsDifferFromEachOther) {
    const auto& ids = scenes::sound::clipIds();
    std::vector<Clip> clips;
    for (auto& id : ids) clips.push_back(scenes::sound::synthesize(id));
    // Starting j after i compares each pair once and never a clip with itself.
    for (size_t i = 0; i < ids.size(); i++)
        for (size_t j = i + 1; j < ids.size(); j++) EXPECT_NE(clips[i].samples, clips[j].samples) << ids[i] << " " << ids[j];
}

TEST(SoundSynth, UnknownIdGivesAnEmptyClip) {
    EXPECT_FALSE(scenes::sound::isKnown("boing"));
    EXPECT_TRUE(scenes::sound::isKnown("newdie"));
    EXPECT_TRUE(scenes::sound::synthesize("boing").samples.empty());
}

}  // namespace

namespace {

// Reads the raw bytes, with no newline translation or skipped whitespace. A file that cannot be
// opened gives an empty vector.
std::vector<char> bytesOf(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Truncating leaves no tail of a longer old file behind, and the stream closes on return, so the
// next reader sees all the bytes.
void writeBytes(const std::string& file, const std::vector<char>& bytes) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

TEST(SoundCache, TheMusicIsKeptPerRateAndVersionAndReadsBackAsMade) {
    TempFolder cache("clips");
    const scenes::sound::SynthesizedClips clips((cache.dir / "dicefuse").string());
    const std::string path = clips.cachePath("music", 44100);
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("-v" + std::to_string(scenes::sound::kSynthesisVersion) + "-"), std::string::npos);
    EXPECT_NE(path, clips.cachePath("music", 22050));
    EXPECT_NE(clips.cachePath("click", 44100), path);
    EXPECT_EQ(clips.cachePath("boing", 44100), "") << "an unknown id has no file";
    EXPECT_EQ(scenes::sound::SynthesizedClips().cachePath("music", 44100), "") << "no folder, no cache";

    const Clip made = scenes::sound::synthesize("music");
    const Clip first = clips.clip("music", 44100);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(first.samples, made.samples);
    // The second start reads the file: changing the samples in it (with a matching checksum) would show
    // through, so check the file's contents and the read-back clip together.
    const Clip second = clips.clip("music", 44100);
    EXPECT_EQ(second.samples, made.samples);
    EXPECT_EQ(second.loop, made.loop);
    EXPECT_EQ(second.sampleRate, 44100);
    // An effect is kept as what it is: read back, it is still no loop.
    for (int start = 0; start < 2; ++start) {
        // The first pass makes the clip and stores it, the second finds the file already there, so
        // a loop flag lost or invented in storage would show on the second.
        const Clip click = clips.clip("click", 44100);
        EXPECT_EQ(click.samples, scenes::sound::synthesize("click").samples);
        EXPECT_FALSE(click.loop);
    }
    EXPECT_TRUE(std::filesystem::exists(clips.cachePath("click", 44100)));
}

TEST(SoundCache, ADamagedFileIsIgnoredAndMadeAgain) {
    TempFolder cache("clips");
    const scenes::sound::SynthesizedClips clips(cache.dir.string());
    const Clip made = scenes::sound::synthesize("music");
    const std::string path = clips.cachePath("music", 44100);
    (void)clips.clip("music", 44100);
    const std::vector<char> good = bytesOf(path);
    ASSERT_GT(good.size(), 64u);

    struct Damage {
        const char* name;
        // The bytes are taken by value, so every damage starts from a fresh copy of the good file
        // and they do not add up.
        std::function<std::vector<char>(std::vector<char>)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](std::vector<char> b) { b.resize(b.size() / 2); return b; }},
        {"one sample changed", [](std::vector<char> b) { b[b.size() - 100] ^= 0x5a; return b; }},
        {"a byte too many", [](std::vector<char> b) { b.push_back(0); return b; }},
        {"another kind of file", [](std::vector<char> b) { b[0] = 'X'; return b; }},
        {"only the header", [](std::vector<char> b) { b.resize(32); return b; }},
        {"empty", [](std::vector<char>) { return std::vector<char>{}; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        writeBytes(path, d.apply(good));
        // This call has to come before the byte comparison, since it is what replaces the damaged
        // file.
        EXPECT_EQ(clips.clip("music", 44100).samples, made.samples);
        EXPECT_EQ(bytesOf(path), good) << "the damaged file is replaced by a whole one";
    }
}

TEST(SoundCache, AFolderThatCannotBeWrittenOnlyCostsTheSynthesis) {
    TempFolder cache("clips");
    const std::string blocked = (cache.dir / "file").string();
    writeBytes(blocked, {'x'});  // a file where the cache folder would have to be
    // The path runs through a regular file, so the folder can be neither created nor opened,
    // whatever the user's rights.
    const scenes::sound::SynthesizedClips clips(blocked + "/dicefuse");
    EXPECT_EQ(clips.clip("music", 22050).samples, scenes::sound::synthesize("music", 22050).samples);
    EXPECT_FALSE(std::filesystem::exists(clips.cachePath("music", 22050)));
}
