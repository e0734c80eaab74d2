/*
 * Drives an Animator through a real world in fixed steps and checks what its clips do to the
 * object. A test fills a clip with tracks, events or activations, stores it under a name in
 * anim.clips, fires the trigger of that name and steps the world. The results are read back from
 * the object's properties, from probe components that count the calls events make by method name,
 * and from the world's log. A clip has to be stored before its trigger fires, since a trigger
 * without a clip only logs a warning.
 */
#include "engine/animator.h"

#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/world.h"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::Object;
using engine::Vec3;
using Channel = AnimationClip::Channel;

/// Records the events it receives.
class EventProbe : public engine::Component {
    ENGINE_COMPONENT(EventProbe)
public:
    static void bindMethods(engine::MethodTable& t) {
        t.add("Hit", &EventProbe::Hit);
        t.add("Ping", &EventProbe::Ping);
    }
    // Arguments in order of arrival, so a test sees missing, repeated and misordered events alike.
    std::vector<int> hits;
    int pings = 0;
    void Hit(int v) { hits.push_back(v); }
    void Ping() { ++pings; }
};

/// A second receiver of the same event name on the same object.
class OtherProbe : public engine::Component {
    ENGINE_COMPONENT(OtherProbe)
public:
    static void bindMethods(engine::MethodTable& t) { t.add("Ping", &OtherProbe::Ping); }
    int pings = 0;
    void Ping() { ++pings; }
};

// Gives each test a fresh world with one object, Badge, that carries both the Animator and the
// probe; events look for their methods on the animator's own object.
class AnimatorTest : public ::testing::Test {
protected:
    // Sixty steps make one second, so n steps advance a running clip by n/60 s.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step(engine::kFixedStep);
    }
    // Declaration order matters: the references below are initialized from world and then from
    // obj, so world has to come first.
    engine::World world;
    Object& obj = world.createObject("Badge");
    Animator& anim = obj.addComponent<Animator>();
    EventProbe& probe = obj.addComponent<EventProbe>();
};

TEST_F(AnimatorTest, TriggerPlaysTheClipAndHoldsItsLastFrame) {
    AnimationClip pop;
    pop.length = 0.5f;
    pop.tracks.push_back({Channel::LocalScale, {{0, {1, 1, 1}}, {0.5f, {2, 3, 1}}}});
    anim.clips["Pop"] = pop;
    anim.setTrigger("Pop");
    EXPECT_EQ(anim.playing(), "Pop");
    // 15 steps are 0.25 s, half of the clip: x goes from 1 to 2 and reads 1.5, y goes from 1 to 3
    // and reads 2.
    steps(15);
    EXPECT_NEAR(obj.localScale().x, 1.5f, 1e-3f);
    EXPECT_NEAR(obj.localScale().y, 2.0f, 1e-3f);
    // 45 steps in total are 0.75 s, well past the end; the clip time stops at exactly the length
    // and does not run on.
    steps(30);
    EXPECT_EQ(obj.localScale(), Vec3(2, 3, 1));
    EXPECT_FALSE(anim.running());
    EXPECT_EQ(anim.clipTime(), 0.5f);
    // Stopped means stopped: the clip no longer writes over what others set.
    obj.setLocalScale({7, 7, 7});
    steps(5);
    EXPECT_EQ(obj.localScale(), Vec3(7, 7, 7));
}

TEST_F(AnimatorTest, TriggerRestartsFromTheBeginning) {
    AnimationClip slide;
    slide.length = 1;
    slide.tracks.push_back({Channel::LocalPosition, {{0, {0, 0, 0}}, {1, {10, 0, 0}}}});
    anim.clips["Slide"] = slide;
    anim.setTrigger("Slide");
    // At 0.75 s the slide stands at x = 7.5. After the second trigger, 6 steps are 0.1 s and give
    // x = 1; without the restart x would be 8.5.
    steps(45);
    anim.setTrigger("Slide");
    EXPECT_EQ(anim.clipTime(), 0.0f);
    steps(6);
    EXPECT_NEAR(obj.localPosition().x, 1.0f, 1e-3f);
    EXPECT_EQ(anim.triggerHistory(), (std::vector<std::string>{"Slide", "Slide"}));
}

TEST_F(AnimatorTest, UnknownTriggerIsAWarningAndChangesNothing) {
    AnimationClip a;
    anim.clips["Show"] = a;
    anim.setTrigger("Show");
    steps(3);
    // Taken just before the misspelled trigger, so the exact comparison below catches a restart as
    // well as a stop.
    const float t = anim.clipTime();
    anim.setTrigger("Shwo");
    EXPECT_TRUE(world.log().contains("warning: Animator on Badge: no clip for trigger \"Shwo\""));
    EXPECT_EQ(anim.playing(), "Show");
    EXPECT_EQ(anim.clipTime(), t);
}

TEST_F(AnimatorTest, TriggerByName) {
    AnimationClip a;
    a.events.push_back({0, "Ping", {}});
    anim.clips["Open"] = a;
    // Goes through the method table, the same by-name route that lets a clip event fire a trigger.
    EXPECT_TRUE(anim.callMethod("SetTrigger", std::string("Open")));
    EXPECT_EQ(anim.playing(), "Open");
    steps(1);
    EXPECT_EQ(probe.pings, 1);
}

TEST_F(AnimatorTest, EventsFireOnceEachIncludingTheFirstAndLastInstant) {
    AnimationClip c;
    c.length = 0.5f;
    // One event on each edge of the clip and one inside, each with its own number, so hits tells
    // which of them fired.
    c.events = {{0, "Hit", 0}, {0.25f, "Hit", 1}, {0.5f, "Hit", 2}};
    anim.clips["Go"] = c;
    anim.setTrigger("Go");
    steps(1);
    EXPECT_EQ(probe.hits, (std::vector<int>{0})) << "an event at time 0 fires on the first tick";
    // 16 steps are about 0.267 s, one step beyond the 0.25 s event, so rounding in the summed time
    // cannot decide the result.
    steps(15);
    EXPECT_EQ(probe.hits, (std::vector<int>{0, 1}));
    // Runs far past the end: the event at the final instant must fire although the clip stops
    // there, and must not fire again afterwards.
    steps(60);
    EXPECT_EQ(probe.hits, (std::vector<int>{0, 1, 2}));
}

TEST_F(AnimatorTest, EventGoesToEveryComponentThatHasTheMethod) {
    auto& other = obj.addComponent<OtherProbe>();
    AnimationClip c;
    c.length = 0.1f;
    c.events = {{0.05f, "Ping", {}}};
    anim.clips["Go"] = c;
    anim.setTrigger("Go");
    // 10 steps pass both the event at 0.05 s and the end at 0.1 s, so a second call to either
    // probe would show.
    steps(10);
    EXPECT_EQ(probe.pings, 1);
    EXPECT_EQ(other.pings, 1);
}

TEST_F(AnimatorTest, EventNobodyHandlesIsAnError) {
    AnimationClip c;
    c.length = 0.1f;
    c.events = {{0.05f, "Vanish", {}}};
    anim.clips["Go"] = c;
    anim.setTrigger("Go");
    steps(10);
    // An unhandled event counts as an error, unlike an unknown trigger, which is logged as a
    // warning.
    EXPECT_EQ(world.log().errorCount(), 1);
    EXPECT_TRUE(world.log().contains("Vanish"));
}

TEST_F(AnimatorTest, LoopingClipWrapsAndFiresItsEventsEveryLoop) {
    AnimationClip c;
    c.length = 0.5f;
    c.loop = true;
    // A channel with a single value takes it from the first component of the key, so the 90 here
    // is an angle about z.
    c.tracks.push_back({Channel::LocalEulerZ, {{0, {0, 0, 0}}, {0.5f, {90, 0, 0}}}});
    c.events = {{0, "Hit", 0}, {0.25f, "Hit", 1}};
    anim.clips["Spin"] = c;
    anim.setTrigger("Spin");
    steps(132);  // 2.2 s: four loops and a part of the fifth
    EXPECT_TRUE(anim.running());
    // Four full loops give four pairs; the fifth has passed its event at 0 but, at 0.2 s, not the
    // one at 0.25 s.
    EXPECT_EQ(probe.hits, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_NEAR(anim.clipTime(), 0.2f, 1e-3f);
    // 0.2 s of 0.5 s is 40% of the way to 90 degrees, which is 36.
    EXPECT_NEAR(obj.localEuler().z, 36.0f, 0.1f);
}

TEST_F(AnimatorTest, ActivationTrackSwitchesTheNamedChildOrTheObject) {
    Object& glow = world.createObject("Glow", &obj);
    glow.setActive(false);
    // The clip that switches off its own object runs on a separate host, so Flash on obj carries
    // on undisturbed.
    Object& host = world.createObject("Host");
    auto& hostAnim = host.addComponent<Animator>();
    AnimationClip c;
    c.length = 1;
    c.activations = {{0.1f, "Glow", true}, {0.3f, "Glow", false}};
    anim.clips["Flash"] = c;
    AnimationClip off;
    off.length = 1;
    off.activations = {{0.2f, "", false}};
    hostAnim.clips["Hide"] = off;
    anim.setTrigger("Flash");
    hostAnim.setTrigger("Hide");
    // 0.05 s: neither clip has reached its first key, so both objects keep the state they had.
    steps(3);
    EXPECT_FALSE(glow.activeSelf());
    EXPECT_TRUE(host.activeSelf());
    steps(6);  // 0.15 s
    EXPECT_TRUE(glow.activeSelf());
    steps(10);  // past 0.3 s
    EXPECT_FALSE(glow.activeSelf());
    EXPECT_FALSE(host.activeSelf());
    // Switched on again by someone else, the child stays on: the clip's key was crossed once.
    glow.setActive(true);
    // Ends near 0.82 s, with the 1 s clip still running, so the child stays on because a passed
    // key is not applied again, not because the clip has stopped.
    steps(30);
    EXPECT_TRUE(glow.activeSelf());
}

TEST_F(AnimatorTest, ChannelsWriteTheirProperty) {
    auto& sprite = obj.addComponent<engine::SpriteRenderer>();
    AnimationClip c;
    c.length = 1;
    c.tracks = {
        {Channel::LocalPosition, {{0, {0, 0, 0}}, {1, {2, 4, 0}}}},
        {Channel::LocalEulerZ, {{0, {0, 0, 0}}, {1, {-90, 0, 0}}}},
        {Channel::SpriteColorAlpha, {{0, {1, 0, 0}}, {1, {0, 0, 0}}}},
    };
    anim.clips["All"] = c;
    anim.setTrigger("All");
    // Half of the clip, so each track reads the midpoint of its two keys, for example -45 degrees
    // between 0 and -90.
    steps(30);
    EXPECT_NEAR(obj.localPosition().x, 1.0f, 1e-3f);
    EXPECT_NEAR(obj.localPosition().y, 2.0f, 1e-3f);
    EXPECT_NEAR(obj.localEuler().z, -45.0f, 0.01f);
    EXPECT_NEAR(sprite.color.a, 0.5f, 1e-3f);
    EXPECT_EQ(sprite.color.r, 1.0f) << "only alpha is animated";
}

TEST(AnimationClipTest, SampleIsLinearBetweenKeysAndHeldOutside) {
    // The first key is later than 0, so t = 0 tests holding before it and t = 5 holding after the
    // last. Between keys, 0.4 is halfway from 0.2 to 0.6 and gives x = 2; 0.8 is halfway from 0.6
    // to 1.0 and gives y = 4.
    const std::vector<AnimationClip::Key> keys{{0.2f, {1, 0, 0}}, {0.6f, {3, 0, 0}}, {1.0f, {3, 8, 0}}};
    const struct {
        float t;
        Vec3 want;
    } cases[] = {{0, {1, 0, 0}}, {0.2f, {1, 0, 0}}, {0.4f, {2, 0, 0}}, {0.8f, {3, 4, 0}}, {1.0f, {3, 8, 0}},
                 {5, {3, 8, 0}}};
    for (const auto& c : cases) {
        const Vec3 v = AnimationClip::sample(keys, c.t);
        EXPECT_NEAR(v.x, c.want.x, 1e-5f) << c.t;
        EXPECT_NEAR(v.y, c.want.y, 1e-5f) << c.t;
    }
}

TEST_F(AnimatorTest, SwitchedOffAnimatorIsFrozen) {
    AnimationClip c;
    c.length = 1;
    c.events = {{0.5f, "Ping", {}}};
    anim.clips["Go"] = c;
    anim.setTrigger("Go");
    steps(10);
    const float t = anim.clipTime();
    anim.setEnabled(false);
    // A full second would carry a running clip past its event at 0.5 s, so a count of zero shows
    // that time stood still.
    steps(60);
    EXPECT_EQ(anim.clipTime(), t);
    EXPECT_EQ(probe.pings, 0);
    anim.setEnabled(true);
    steps(60);
    EXPECT_EQ(probe.pings, 1);
}

TEST_F(AnimatorTest, EventThatFiresAnotherTriggerEndsTheOldClipsKeys) {
    // "Chain" fires "Next" at 0.1; the old clip's later event must not run under the new clip.
    AnimationClip first;
    first.length = 1;
    // Both events share one instant and run in list order: the first switches to Next, and the
    // second must then be dropped even though its time has come. Swapping them would let the 9
    // through.
    first.events = {{0.1f, "SetTrigger", std::string("Next")}, {0.1f, "Hit", 9}};
    AnimationClip next;
    next.length = 1;
    next.events = {{0.5f, "Hit", 1}};
    anim.clips["Chain"] = first;
    anim.clips["Next"] = next;
    anim.setTrigger("Chain");
    steps(10);
    EXPECT_EQ(anim.playing(), "Next");
    EXPECT_TRUE(probe.hits.empty());
    // Takes Next past its own event at 0.5 s, counted from the switch and not from the start of
    // Chain.
    steps(40);
    EXPECT_EQ(probe.hits, (std::vector<int>{1}));
}

}  // namespace
