#if DF_HAVE_WINDOW
#include "backend/sdl/mixer_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/log.h"
#include "scenes/sound_synth.h"

namespace {

class MixerAudioTest : public ::testing::Test {
protected:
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
    int loopsPlaying() {
        const backend::VoiceMixer v = audio->voices();
        return v.playing(0) + v.playing(1);
    }
    /// Effects end by themselves on the audio thread: tests that count them hold it still first.
    void holdTheMix() { audio->pauseAll(true); }
    static int level(float volume) { return int(volume * backend::VoiceMixer::kFullVolume + 0.5f); }

    engine::Log log;
    const scenes::sound::SynthesizedClips clips;
    std::unique_ptr<sdlwin::MixerAudio> audio;
};

TEST_F(MixerAudioTest, EffectsPlayOnTheSharedChannels) {
    audio->finishLoading();
    holdTheMix();
    audio->playOneShot("merge", 0.5f);
    audio->playOneShot("click", 1.0f);
    EXPECT_EQ(audio->voices().playingCount(), 2);
    EXPECT_EQ(loopsPlaying(), 0) << "effects never take a loop voice";
}

TEST_F(MixerAudioTest, UnknownClipsAreLoggedOnceAndStaySilent) {
    audio->finishLoading();
    audio->playOneShot("boing", 1);
    audio->playOneShot("boing", 1);
    int warnings = 0;
    for (auto& l : log.lines()) warnings += l.find("boing") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(audio->voices().playingCount(), 0);
}

TEST_F(MixerAudioTest, MusicAskedForEarlyStartsWhenItIsReadyAndStops) {
    audio->setLoop(42, "music", true, 0.6f);
    waitForMusic();
    EXPECT_EQ(loopsPlaying(), 1);
    const int ch = audio->voices().playing(0) ? 0 : 1;
    EXPECT_EQ(audio->voices().volume(ch), level(0.6f));
    // The same source again (a scene load, a volume change) keeps its voice and only changes volume.
    audio->setLoop(42, "music", true, 0.3f);
    EXPECT_TRUE(audio->voices().playing(ch));
    EXPECT_EQ(audio->voices().volume(ch), level(0.3f));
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
    // Written by the mixer's worker, read after finishLoading() joins it.
    mutable std::vector<int> rates;
    mutable const int16_t* made = nullptr;  ///< where the beep's samples were made
    const std::vector<std::string>& ids() const override {
        static const std::vector<std::string> v{"beep"};
        return v;
    }
    engine::SoundClip clip(const std::string& id, int sampleRate) const override {
        rates.push_back(sampleRate);
        engine::SoundClip c;
        c.sampleRate = sampleRate;
        if (id == "beep")
            for (int i = 0; i < sampleRate / 4; i++) c.samples.push_back(int16_t((i / 50) % 2 ? 8000 : -8000));
        made = c.samples.data();
        return c;
    }
};

TEST_F(MixerAudioTest, ClipsComeFromTheSoundsItWasGivenAtTheDeviceRate) {
    audio.reset();  // one device at a time
    const BeepOnly beeps;
    sdlwin::MixerAudio mixer(log, beeps);
    ASSERT_TRUE(mixer.open());
    mixer.finishLoading();
    EXPECT_EQ(beeps.rates, std::vector<int>{44100}) << "the device plays the clips' own rate; SDL converts";
    mixer.pauseAll(true);
    mixer.playOneShot("beep", 1);
    const backend::VoiceMixer v = mixer.voices();
    EXPECT_EQ(v.playingCount(), 1);
    EXPECT_EQ(v.clip(backend::VoiceMixer::kLoopVoices).data(), beeps.made)
        << "the voice plays the very samples the worker made: moved in, never copied";
    mixer.playOneShot("merge", 1);
    EXPECT_TRUE(log.contains("no sound clip named \"merge\"")) << "only the given sounds exist";
}

TEST_F(MixerAudioTest, PausingHoldsEveryChannel) {
    audio->finishLoading();
    audio->setLoop(7, "music", true, 1);
    audio->playOneShot("destroy", 1);
    audio->pauseAll(true);
    const backend::VoiceMixer held = audio->voices();
    EXPECT_TRUE(held.paused());
    EXPECT_TRUE(held.playing(0)) << "a paused mix keeps its voices";
    audio->pauseAll(false);
    EXPECT_FALSE(audio->voices().paused());
    EXPECT_TRUE(audio->voices().playing(0));
}

TEST_F(MixerAudioTest, TheWorldsPauseAndTheWindowsAwayPauseEachHoldTheMusic) {
    // An ad over the game pauses the world's sound through the engine's output; the window going to the
    // background pauses it too. The music sounds again only when neither holds it.
    audio->finishLoading();
    audio->setLoop(7, "music", true, 1);
    struct Step {
        const char* what;
        bool covered, away;
    };
    const Step steps[] = {{"an ad opens", true, false},   {"the window goes away", true, true},
                          {"the ad closes", false, true}, {"the window comes back", false, false},
                          {"the window goes away", false, true}, {"an ad opens", true, true},
                          {"the window comes back", true, false}, {"the ad closes", false, false}};
    bool covered = false, away = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.covered != covered) audio->setPaused(covered = s.covered);
        if (s.away != away) audio->pauseAll(away = s.away);
        EXPECT_EQ(audio->voices().paused(), covered || away);
        EXPECT_TRUE(audio->voices().playing(0)) << "held where it is, not stopped";
    }
}

}  // namespace
#endif
