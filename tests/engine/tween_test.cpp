/*
 * Runs tweens inside a real World at a fixed step and checks where objects stand after a counted
 * number of frames. A test starts tweens through world.tweens(), shapes them with chained setters,
 * calls steps() and then reads the transform, isTweening or a probe's call counter. The frame
 * counts rest on sixty steps to the second, so 30 steps are half of a one second tween. Values in
 * mid-flight are compared with a tolerance, but arrival is compared exactly, because a finished
 * tween must leave its target value and not a rounded neighbour.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/object.h"
#include "engine/world.h"

namespace {

using engine::Ease;
using engine::Object;
using engine::Vec3;

/// Counts completion calls in a counter that outlives the component, so a test can tell that a destroyed
/// component was not called.
class TweenProbe : public engine::Component {
    ENGINE_COMPONENT(TweenProbe)
public:
    // The strings are the names that setOnComplete is given, so renaming one here means renaming
    // it in the tests too.
    static void bindMethods(engine::MethodTable& t) {
        t.add("Done", &TweenProbe::Done);
        t.add("Chain", &TweenProbe::Chain);
    }
    // Owned by the test; null switches the counting off.
    int* counter = nullptr;
    // Must be set before Chain runs, which dereferences it without a check.
    Object* chainTarget = nullptr;
    void Done() {
        if (counter) ++*counter;
    }
    /// Starts another tween from inside a completion call.
    void Chain() {
        if (counter) ++*counter;
        // With duration 0 the new tween arrives on its first tick, so the target's position shows
        // exactly whether that tick has happened.
        world().tweens().moveXY(*chainTarget, {5, 5, 0}, 0);
    }
};

class TweenTest : public ::testing::Test {
protected:
    // Advances the world by n frames, n / 60 seconds at time scale 1; the frame counts add up over
    // a test.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step(engine::kFixedStep);
    }
    engine::World world;
};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutExpo}) {
        EXPECT_EQ(engine::ease(e, 0.0f), 0.0f) << int(e);
        // The curve 1 - 2^(-10t) alone gives 1 - 1/1024 at t = 1, so OutExpo passes this exact
        // comparison only if its end is made to be 1.
        EXPECT_EQ(engine::ease(e, 1.0f), 1.0f) << int(e);
    }
}

TEST(EaseTest, MidpointsTellTheCurvesApart) {
    // InSine is slow at first, OutExpo fast at first.
    EXPECT_FLOAT_EQ(engine::ease(Ease::Linear, 0.5f), 0.5f);
    EXPECT_NEAR(engine::ease(Ease::InSine, 0.5f), 1.0f - std::cos(3.14159265f / 4.0f), 1e-6f);
    // 2^(-10 * 0.5) is 1/32, which gives 0.96875; InSine gives about 0.293 at the same point, so
    // the two bounds below fail if the curves are swapped.
    EXPECT_NEAR(engine::ease(Ease::OutExpo, 0.5f), 1.0f - 1.0f / 32.0f, 1e-6f);
    EXPECT_LT(engine::ease(Ease::InSine, 0.5f), 0.3f);
    EXPECT_GT(engine::ease(Ease::OutExpo, 0.5f), 0.95f);
}

TEST_F(TweenTest, EveryKindEndsExactlyOnItsTargetForEveryEase) {
    for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutExpo}) {
        Object& mover = world.createObject("mover");
        // Values like 0.3 and 1.1 have no exact float form, so start + (end - start) may miss the
        // end by a rounding bit. The exact checks below catch that.
        mover.setPosition({0.3f, -1.7f, 2.5f});
        Object& mover3 = world.createObject("mover3");
        Object& scaler = world.createObject("scaler");
        Object& spinner = world.createObject("spinner");
        spinner.setLocalEuler({0, 0, 10});
        world.tweens().moveXY(mover, {1.1f, 2.9f, 99}, 0.7f).setEase(e);
        world.tweens().move(mover3, {-3.3f, 0.7f, 1.3f}, 0.7f).setEase(e);
        world.tweens().scale(scaler, {0.1f, 2.3f, 1}, 0.7f).setEase(e);
        // The amount is in turns and relative: -1.5 turns are -540 degrees, added to the starting
        // 10. The result stays at -530 and is not wrapped into one turn.
        world.tweens().rotateZBy(spinner, -1.5f, 0.7f).setEase(e);
        // 0.7 s is 42 frames, so 20 falls in mid-flight and 50 in total is past the end.
        steps(20);
        EXPECT_TRUE(world.tweens().isTweening(mover));
        EXPECT_NE(mover.position(), Vec3(1.1f, 2.9f, 2.5f));
        steps(30);
        EXPECT_EQ(mover.position(), Vec3(1.1f, 2.9f, 2.5f)) << "z is kept by moveXY";
        EXPECT_EQ(mover3.position(), Vec3(-3.3f, 0.7f, 1.3f));
        EXPECT_EQ(scaler.localScale(), Vec3(0.1f, 2.3f, 1));
        EXPECT_EQ(spinner.localEuler(), Vec3(0, 0, 10 - 540.0f));
        for (Object* o : {&mover, &mover3, &scaler, &spinner}) {
            EXPECT_FALSE(world.tweens().isTweening(*o));
            world.destroy(o);
        }
        // Destruction takes effect at the end of a frame, so this clears the four objects before
        // the next ease reuses their names.
        steps(1);
    }
    EXPECT_EQ(world.tweens().count(), 0u);
}

TEST_F(TweenTest, OneSecondTweenArrivesOnFrameSixty) {
    Object& o = world.createObject("o");
    world.tweens().moveXY(o, {6, 0, 0}, 1.0f);
    steps(30);
    EXPECT_NEAR(o.position().x, 3.0f, 1e-3f);
    // Frame 59 leaves x near 5.9; an arrival one frame early or late fails one of the checks here.
    steps(29);
    EXPECT_LT(o.position().x, 6.0f);
    steps(1);
    EXPECT_EQ(o.position().x, 6.0f);
    EXPECT_FALSE(world.tweens().isTweening(o));
}

TEST_F(TweenTest, EaseShapesTheMotion) {
    Object& slow = world.createObject("slow");
    Object& fast = world.createObject("fast");
    world.tweens().moveXY(slow, {10, 0, 0}, 1.0f).setEase(Ease::InSine);
    world.tweens().moveXY(fast, {10, 0, 0}, 1.0f).setEase(Ease::OutExpo);
    steps(30);
    // About 2.93 for slow and 9.69 for fast. One frame of error would shift slow by about 0.19,
    // well beyond the tolerance.
    EXPECT_NEAR(slow.position().x, 10 * engine::ease(Ease::InSine, 0.5f), 0.05f);
    EXPECT_NEAR(fast.position().x, 10 * engine::ease(Ease::OutExpo, 0.5f), 0.05f);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartWhenItEnds) {
    Object& o = world.createObject("o");
    world.tweens().moveXY(o, {4, 0, 0}, 1.0f).setDelay(0.5f);
    steps(15);
    EXPECT_EQ(o.position(), Vec3(0, 0, 0));
    // Moved by someone else during the delay: the tween starts from here.
    o.setPosition({2, 0, 0});
    // The delay takes 30 frames, 15 of them already gone, so this ends halfway through the motion:
    // 2 + (4 - 2) / 2 = 3. A start read at creation would give 2.
    steps(15 + 30);
    EXPECT_NEAR(o.position().x, 3.0f, 1e-3f);
    steps(31);
    EXPECT_EQ(o.position().x, 4.0f);
}

TEST_F(TweenTest, SpeedSetsTheDurationFromTheDistance) {
    Object& mover = world.createObject("mover");  // distance 10 at 5 per second: 2 s
    Object& scaler = world.createObject("scaler");  // scale (1,1,1) to (1,4,5): length of the change 5, at 10: 0.5 s
    Object& spinner = world.createObject("spinner");  // 3 turns at 2 turns per second: 1.5 s
    // The duration of 100 is a placeholder that setSpeed must replace; if it survived, none of the
    // three would end within the frames run.
    world.tweens().moveXY(mover, {6, 8, 0}, 100).setSpeed(5);
    world.tweens().scale(scaler, {1, 4, 5}, 100).setSpeed(10);
    world.tweens().rotateZBy(spinner, 3, 100).setSpeed(2);
    const struct {
        Object* obj;
        // Sorted by end frame, since the loop below can only step forward.
        int frames;
    } cases[] = {{&scaler, 30}, {&spinner, 90}, {&mover, 120}};
    int done = 0;
    for (const auto& c : cases) {
        // Stops one frame before the expected end, then goes one past it. done holds the frames
        // already run: 29 + 2 = 31, then 58 + 2 makes 91, then 28 + 2 makes 121.
        steps(c.frames - 1 - done);
        EXPECT_TRUE(world.tweens().isTweening(*c.obj)) << c.obj->name() << " ended early";
        steps(2);
        done = c.frames + 1;
        EXPECT_FALSE(world.tweens().isTweening(*c.obj)) << c.obj->name() << " still going";
    }
    EXPECT_EQ(mover.position(), Vec3(6, 8, 0));
    EXPECT_EQ(scaler.localScale(), Vec3(1, 4, 5));
    EXPECT_EQ(spinner.localEuler().z, 1080.0f);
}

TEST_F(TweenTest, RotationHalfwayIsCounterClockwise) {
    Object& o = world.createObject("o");
    world.tweens().rotateZBy(o, 0.5f, 1.0f);
    steps(30);
    EXPECT_NEAR(o.localEuler().z, 90.0f, 0.01f);
}

TEST_F(TweenTest, CompletionCallsTheOperationByNameOnce) {
    int calls = 0;
    Object& o = world.createObject("o");
    Object& listener = world.createObject("listener");
    auto& probe = listener.addComponent<TweenProbe>();
    probe.counter = &calls;
    world.tweens().scale(o, {2, 2, 2}, 0.25f).setOnComplete(probe, "Done");
    // 0.25 s is 15 frames, so the call must fall within the two steps after this check.
    steps(14);
    EXPECT_EQ(calls, 0);
    steps(2);
    EXPECT_EQ(calls, 1);
    steps(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(world.log().errorCount(), 0);
}

TEST_F(TweenTest, NoCompletionCallAfterTheComponentDied) {
    int calls = 0;
    Object& o = world.createObject("o");
    Object& listener = world.createObject("listener");
    auto& probe = listener.addComponent<TweenProbe>();
    probe.counter = &calls;
    world.tweens().moveXY(o, {1, 0, 0}, 0.25f).setOnComplete(probe, "Done");
    steps(14);
    // Destroyed before the frame in which the tween ends: during that frame the component still resolves
    // but is on its way out, and must not be called.
    world.destroy(&listener);
    steps(1);
    // Proves that the tween ended in this very frame, the one in which the listener is also
    // removed; otherwise the case under test would not have occurred.
    EXPECT_EQ(o.position().x, 1.0f);
    steps(30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(o.position().x, 1.0f) << "the tween itself still finishes";
}

TEST_F(TweenTest, TweenOfADestroyedObjectIsDroppedSilently) {
    int calls = 0;
    Object& o = world.createObject("o");
    // The listener stays alive, so a count of zero comes from the dropped tween and not from a
    // dead target.
    auto& probe = world.createObject("listener").addComponent<TweenProbe>();
    probe.counter = &calls;
    world.tweens().moveXY(o, {1, 0, 0}, 0.25f).setOnComplete(probe, "Done");
    steps(2);
    world.destroy(&o);
    steps(30);
    EXPECT_EQ(world.tweens().count(), 0u);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.log().errorCount(), 0);
}

TEST_F(TweenTest, LoopRestartsFromTheStartAndNeverCompletes) {
    int calls = 0;
    Object& o = world.createObject("o");
    o.setLocalEuler({0, 0, 30});
    auto& probe = o.addComponent<TweenProbe>();
    probe.counter = &calls;
    world.tweens().rotateZBy(o, 1, 1.0f).setLoop().setOnComplete(probe, "Done");
    steps(150);  // two and a half turns
    EXPECT_TRUE(world.tweens().isTweening(o));
    // Each round begins again at 30, so half a turn into the third gives 210. Rounds that built on
    // one another would give 930.
    EXPECT_NEAR(o.localEuler().z, 30 + 180.0f, 0.05f);
    EXPECT_EQ(calls, 0);
    world.tweens().cancelAll(o);
    const float z = o.localEuler().z;
    steps(10);
    EXPECT_FALSE(world.tweens().isTweening(o));
    EXPECT_EQ(o.localEuler().z, z);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, TimeScaleZeroFreezesEverything) {
    Object& o = world.createObject("o");
    world.tweens().moveXY(o, {1, 0, 0}, 0.5f);
    Object& d = world.createObject("delayed");
    world.tweens().moveXY(d, {1, 0, 0}, 0.5f).setDelay(0.5f);
    // A third of o's motion and a third of d's delay have passed, so the freeze is checked on both
    // a moving and a waiting tween.
    steps(10);
    const Vec3 at = o.position();
    world.setTimeScale(0);
    steps(200);
    EXPECT_EQ(o.position(), at);
    EXPECT_EQ(d.position(), Vec3(0, 0, 0));
    EXPECT_TRUE(world.tweens().isTweening(o));
    world.setTimeScale(1);
    // d still needs 20 frames of delay and 30 of motion, so 80 are enough for both.
    steps(80);
    EXPECT_EQ(o.position().x, 1.0f);
    EXPECT_EQ(d.position().x, 1.0f);
}

TEST_F(TweenTest, TweenStartedByACompletionCallWaitsForTheNextTick) {
    int calls = 0;
    Object& o = world.createObject("o");
    Object& next = world.createObject("next");
    auto& probe = o.addComponent<TweenProbe>();
    probe.counter = &calls;
    probe.chainTarget = &next;
    world.tweens().moveXY(o, {1, 0, 0}, 0).setOnComplete(probe, "Chain");
    steps(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(next.position(), Vec3(0, 0, 0)) << "made during this tick: must not run in it";
    // Registered but not yet ticked: the tween exists although its object has not moved.
    EXPECT_TRUE(world.tweens().isTweening(next));
    steps(1);
    EXPECT_EQ(next.position(), Vec3(5, 5, 0));
}

TEST_F(TweenTest, CancelAllStopsOnlyThatObject) {
    int calls = 0;
    Object& a = world.createObject("a");
    Object& b = world.createObject("b");
    auto& probe = a.addComponent<TweenProbe>();
    probe.counter = &calls;
    world.tweens().moveXY(a, {1, 0, 0}, 0.5f).setOnComplete(probe, "Done");
    // A second tween on the same object, so isTweening(a) turns false only if cancelAll removes
    // both.
    world.tweens().scale(a, {2, 2, 2}, 0.5f);
    world.tweens().moveXY(b, {1, 0, 0}, 0.5f);
    steps(3);
    world.tweens().cancelAll(a);
    EXPECT_FALSE(world.tweens().isTweening(a));
    EXPECT_TRUE(world.tweens().isTweening(b));
    steps(40);
    // Cancelling leaves a where it was, about a tenth of the way, and does not count as
    // completion.
    EXPECT_LT(a.position().x, 1.0f);
    EXPECT_EQ(b.position().x, 1.0f);
    EXPECT_EQ(calls, 0);
}

}  // namespace
