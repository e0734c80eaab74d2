/*
 * Checks what an AudioSource sends to the world's recording output, which notes sounds in two
 * lists instead of playing them. One-shots, and the clip of a source that does not loop, are
 * appended to plays; a looping source has one entry in loops that is updated in place with its
 * clip, volume, playing state and number of starts. The tests change a source through its setters,
 * its methods or the activity of its object, then look the entry up again and compare. The last
 * test feeds RecordingAudio directly, without a world.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/world.h"

namespace {

using engine::AudioSource;
using engine::Object;
using engine::RecordingAudio;

class AudioTest : public ::testing::Test {
protected:
    // Finds the entry of a source by its handle id, or returns null if the source has never
    // reported a loop. The pointer leads into the loops vector, so fetch it again after calls that
    // may add entries.
    const RecordingAudio::Loop* loopOf(const AudioSource& s) {
        const uint64_t id = engine::Handle<engine::Component>(const_cast<AudioSource*>(&s)).id();
        for (const auto& l : world.recordedAudio().loops)
            if (l.source == id) return &l;
        return nullptr;
    }
    // Builds a looping source inside the instantiate callback, so that its fields, playOnAwake
    // above all, are set before the source is first enabled. Setting them on the returned
    // reference would be too late for that.
    AudioSource& makeMusic(bool playOnAwake) {
        AudioSource* src = nullptr;
        world.instantiate([&](engine::World& w) -> Object& {
            Object& o = w.createObject("BgMusic");
            src = &o.addComponent<AudioSource>();
            src->clip = "theme";
            src->loop = true;
            src->volume = 0.6f;
            src->playOnAwake = playOnAwake;
            return o;
        });
        return *src;
    }
    engine::World world;
    // Bound to the list inside world, so world must be declared first.
    std::vector<RecordingAudio::Play>& plays = world.recordedAudio().plays;
};

TEST_F(AudioTest, OneShotScalesTheSourceVolume) {
    auto& src = world.createObject("Sfx").addComponent<AudioSource>();
    src.volume = 0.5f;
    src.playOneShot("merge", 0.5f);
    src.playOneShot("drop");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "merge");
    // Source volume 0.5 times the call's scale 0.5 is 0.25; the second call passes no scale and
    // keeps the full 0.5.
    EXPECT_FLOAT_EQ(plays[0].volume, 0.25f);
    EXPECT_EQ(plays[1].clip, "drop");
    EXPECT_FLOAT_EQ(plays[1].volume, 0.5f);
}

TEST_F(AudioTest, MutedDisabledOrInactiveSourcesAreSilent) {
    Object& o = world.createObject("Sfx");
    auto& src = o.addComponent<AudioSource>();
    const struct {
        const char* why;
        // Each row departs from the audible state in exactly one of these, so a failure points to
        // one cause.
        bool mute, enabled, active;
    } cases[] = {{"muted", true, true, true}, {"disabled", false, false, true}, {"inactive", false, true, false}};
    for (const auto& c : cases) {
        src.setMute(c.mute);
        src.setEnabled(c.enabled);
        o.setActive(c.active);
        src.playOneShot("tick");
        EXPECT_TRUE(plays.empty()) << c.why;
        // Back to audible before the next row, or its silence could come from this one.
        src.setMute(false);
        src.setEnabled(true);
        o.setActive(true);
    }
    // The same source can still be heard, and a count of one shows that the suppressed sounds were
    // dropped and not saved up.
    src.playOneShot("tick");
    EXPECT_EQ(plays.size(), 1u);
}

TEST_F(AudioTest, LoopStartsOnceAndFollowsMuteAndVolume) {
    auto& music = makeMusic(false);
    EXPECT_EQ(loopOf(music), nullptr) << "never played: the output has not heard of it";
    music.play();
    const auto* l = loopOf(music);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->playing);
    EXPECT_EQ(l->clip, "theme");
    EXPECT_FLOAT_EQ(l->volume, 0.6f);
    EXPECT_EQ(l->starts, 1);
    music.play();  // asked again (a scene came back): must not restart
    // A volume change reaches the running loop without counting as a start.
    music.setVolume(0.3f);
    l = loopOf(music);
    EXPECT_EQ(l->starts, 1);
    EXPECT_FLOAT_EQ(l->volume, 0.3f);
    music.setMute(true);
    EXPECT_FALSE(loopOf(music)->playing);
    EXPECT_TRUE(music.isPlaying()) << "muted, not stopped";
    music.setMute(false);
    EXPECT_TRUE(loopOf(music)->playing);
    // Unmuting sets the output going again and counts as a second start, while the source itself
    // was playing all along.
    EXPECT_EQ(loopOf(music)->starts, 2);
    music.stop();
    EXPECT_FALSE(loopOf(music)->playing);
    EXPECT_FALSE(music.isPlaying());
    // All these changes went to a single entry; none of them added another.
    EXPECT_EQ(world.recordedAudio().loops.size(), 1u);
    EXPECT_TRUE(plays.empty()) << "a loop is not a one-shot";
}

TEST_F(AudioTest, PlayOnAwakeStartsOnFirstEnableOnly) {
    auto& music = makeMusic(true);
    ASSERT_NE(loopOf(music), nullptr);
    EXPECT_TRUE(loopOf(music)->playing);
    EXPECT_EQ(loopOf(music)->starts, 1);
    // Stopped by hand first: switching the object off and on must not bring the music back,
    // because playOnAwake has already been used up.
    music.stop();
    music.gameObject().setActive(false);
    music.gameObject().setActive(true);
    EXPECT_FALSE(loopOf(music)->playing);
    EXPECT_EQ(loopOf(music)->starts, 1);
}

TEST_F(AudioTest, SwitchingOffSilencesAndDestroyingStops) {
    auto& music = makeMusic(true);
    Object& o = music.gameObject();
    // Saved now, because the source is gone by the time its entry is checked and music may no
    // longer be touched.
    const uint64_t id = engine::Handle<engine::Component>(&music).id();
    o.setActive(false);
    EXPECT_FALSE(loopOf(music)->playing);
    // Nobody called stop, so the loop resumes with its object.
    o.setActive(true);
    EXPECT_TRUE(loopOf(music)->playing);
    world.destroy(&o);
    // Destruction completes during the step; the entry stays in the list, marked as not playing.
    world.step(engine::kFixedStep);
    ASSERT_EQ(world.recordedAudio().loops.size(), 1u);
    EXPECT_EQ(world.recordedAudio().loops[0].source, id);
    EXPECT_FALSE(world.recordedAudio().loops[0].playing);
}

TEST_F(AudioTest, PlayAndStopByName) {
    auto& music = makeMusic(false);
    // The callback is found by its registered name, and the result tells whether such a method
    // exists.
    EXPECT_TRUE(music.callMethod("Play"));
    EXPECT_TRUE(loopOf(music)->playing);
    EXPECT_TRUE(music.callMethod("Stop"));
    EXPECT_FALSE(loopOf(music)->playing);
}

TEST_F(AudioTest, NonLoopingSourcePlaysItsClipOnce) {
    auto& src = world.createObject("Jingle").addComponent<AudioSource>();
    src.clip = "fanfare";
    src.volume = 0.8f;
    src.play();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "fanfare");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.8f);
    // Without loop set, play() takes the one-shot path at the source's own volume and leaves no
    // loop entry.
    EXPECT_TRUE(world.recordedAudio().loops.empty());
}

TEST(RecordingAudioTest, CountsStartsPerSource) {
    RecordingAudio rec;
    rec.setLoop(1, "a", true, 1);
    rec.setLoop(2, "b", true, 1);
    // Only the volume differs, so source 1 keeps its count of 1; the stop and renewed start below
    // raise it to 2.
    rec.setLoop(1, "a", true, 0.5f);
    rec.setLoop(1, "a", false, 0.5f);
    rec.setLoop(1, "a", true, 0.5f);
    rec.setLoop(2, "c", true, 1);  // a different tune on the same source starts it again
    ASSERT_EQ(rec.loops.size(), 2u);
    EXPECT_EQ(rec.loops[0].starts, 2);
    EXPECT_EQ(rec.loops[1].starts, 2);
    EXPECT_EQ(rec.loops[1].clip, "c");
}

}  // namespace
