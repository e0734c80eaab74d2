/*
 * Runs the SDL_mixer back end on an opened device, by default SDL's dummy driver, and asks
 * SDL_mixer itself what is sounding. The fixture gives each test a freshly opened mixer. Tests
 * that count channels first join the worker that makes the clips, since a sound not yet loaded
 * would make the counts depend on timing. Channels 0 and 1 carry the loops and one-shot effects go
 * to the others. Warnings are read back from the log handed to the mixer.
 */
#if DF_HAVE_WINDOW
#include "backend/sdl/mixer_audio.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/log.h"
#include "scenes/sound_synth.h"

namespace {

class MixerAudioTest : public ::testing::Test {
protected:
    // The final 0 given to setenv() keeps a driver already named in the environment, so the tests
    // can be run on another one.
    void SetUp() override {
        // No sound card here: SDL's dummy driver mixes into nothing, in real time.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        audio = std::make_unique<sdlwin::MixerAudio>(log, clips);
        ASSERT_TRUE(audio->open()) << (log.lines().empty() ? "" : log.lines().back());
    }
    /// Joins the mixer's worker (no wall-clock wait, however busy the machine) and takes in what it made.
    void waitForMusic() {
        audio->finishLoading();
        ASSERT_TRUE(audio->loaded("music"));
    }
    int loopsPlaying() { return Mix_Playing(0) + Mix_Playing(1); }

    // Members are destroyed in reverse order, so the mixer goes before the log and the clips it
    // was built with; keep audio declared last.
    engine::Log log;
    const scenes::sound::SynthesizedClips clips;
    std::unique_ptr<sdlwin::MixerAudio> audio;
};

TEST_F(MixerAudioTest, EffectsPlayOnTheSharedChannels) {
    audio->finishLoading();
    audio->playOneShot("merge", 0.5f);
    audio->playOneShot("click", 1.0f);
    EXPECT_GE(Mix_Playing(-1), 2);
    EXPECT_EQ(loopsPlaying(), 0) << "effects never take a loop channel";
}

TEST_F(MixerAudioTest, UnknownClipsAreLoggedOnceAndStaySilent) {
    audio->finishLoading();
    audio->playOneShot("boing", 1);
    audio->playOneShot("boing", 1);
    int warnings = 0;
    for (auto& l : log.lines()) warnings += l.find("boing") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudioTest, MusicAskedForEarlyStartsWhenItIsReadyAndStops) {
    // Asked for straight after open(), without waiting for the clips: the request has to be
    // remembered and started once the music is taken in.
    audio->setLoop(42, "music", true, 0.6f);
    waitForMusic();
    EXPECT_EQ(loopsPlaying(), 1);
    const int ch = Mix_Playing(0) ? 0 : 1;
    // Passing -1 reads the volume without changing it. MIX_MAX_VOLUME is 128, so 0.6 gives 76.8 +
    // 0.5, cut to 77, and the later 0.3 gives 38.9, cut to 38.
    EXPECT_EQ(Mix_Volume(ch, -1), int(0.6f * MIX_MAX_VOLUME + 0.5f));
    // The same source again (a scene load, a volume change) keeps its channel and only changes volume.
    audio->setLoop(42, "music", true, 0.3f);
    EXPECT_TRUE(Mix_Playing(ch));
    EXPECT_EQ(Mix_Volume(ch, -1), int(0.3f * MIX_MAX_VOLUME + 0.5f));
    audio->setLoop(42, "music", false, 0.3f);
    EXPECT_EQ(loopsPlaying(), 0);
}

TEST_F(MixerAudioTest, EachLoopingSourceHasItsOwnChannel) {
    waitForMusic();
    audio->setLoop(1, "music", true, 1);
    audio->setLoop(2, "swipe", true, 1);
    EXPECT_EQ(loopsPlaying(), 2);
    audio->setLoop(3, "click", true, 1);
    EXPECT_TRUE(log.contains("too many looping sounds"));
    audio->setLoop(1, "music", false, 1);
    audio->setLoop(3, "click", true, 1);
    EXPECT_EQ(loopsPlaying(), 2) << "a freed channel serves the next loop";
}

TEST_F(MixerAudioTest, PlaysCanBeRecordedForTheScriptDump) {
    engine::RecordingAudio rec;
    audio->tee(&rec);
    audio->playOneShot("placed", 0.8f);
    audio->setLoop(5, "music", true, 0.5f);
    ASSERT_EQ(rec.plays.size(), 1u);
    EXPECT_EQ(rec.plays[0].clip, "placed");
    ASSERT_EQ(rec.loops.size(), 1u);
    EXPECT_EQ(rec.loops[0].clip, "music");
}

/// One clip, "beep", a quarter second of a square wave; remembers the sample rates it was asked for.
struct BeepOnly : engine::SoundClips {
    mutable std::vector<int> rates;  // written by the mixer's worker, read after finishLoading() joins it
    const std::vector<std::string>& ids() const override {
        static const std::vector<std::string> v{"beep"};
        return v;
    }
    // An id other than "beep" gives a clip with a rate but no samples. The wave flips every 50
    // samples, so at a rate of 44100 it is a 441 Hz tone of 11025 samples.
    engine::SoundClip clip(const std::string& id, int sampleRate) const override {
        rates.push_back(sampleRate);
        engine::SoundClip c;
        c.sampleRate = sampleRate;
        if (id == "beep")
            for (int i = 0; i < sampleRate / 4; i++) c.samples.push_back(int16_t((i / 50) % 2 ? 8000 : -8000));
        return c;
    }
};

TEST_F(MixerAudioTest, ClipsComeFromTheSoundsItWasGivenAtTheDeviceRate) {
    audio.reset();  // one device at a time
    const BeepOnly beeps;
    sdlwin::MixerAudio mixer(log, beeps);
    ASSERT_TRUE(mixer.open());
    mixer.finishLoading();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    EXPECT_EQ(beeps.rates, std::vector<int>{rate});
    mixer.playOneShot("beep", 1);
    EXPECT_EQ(Mix_Playing(-1), 1);
    // The fixture's own clips do hold a "merge", so the warning shows that this mixer looks only
    // in the sounds passed to its constructor.
    mixer.playOneShot("merge", 1);
    EXPECT_TRUE(log.contains("no sound clip named \"merge\"")) << "only the given sounds exist";
}

TEST_F(MixerAudioTest, PausingHoldsEveryChannel) {
    audio->finishLoading();
    audio->playOneShot("destroy", 1);
    audio->pauseAll(true);
    EXPECT_GE(Mix_Paused(-1), 1);
    audio->pauseAll(false);
    EXPECT_EQ(Mix_Paused(-1), 0);
}

}  // namespace
#endif
