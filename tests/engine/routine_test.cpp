// Timed routines: the first step runs inside the starting call, later steps on frame boundaries, and a
// routine ends with its owner.
#include <gtest/gtest.h>

#include "backend/headless/headless_runtime.h"

using engine::HeadlessRuntime;
using engine::Object;
using engine::Routine;

namespace {

class Stepper : public engine::Component {
    ENGINE_COMPONENT(Stepper)
public:
    static void bindMethods(engine::MethodTable&) {}
    std::vector<std::string>* log = nullptr;
    int counter = 0;
    bool flag = false;

    Routine waits(std::string tag) {
        log->push_back(tag + ":begin");
        co_await engine::Wait{0.5};
        log->push_back(tag + ":after 0.5");
        co_await engine::NextFrame();
        log->push_back(tag + ":next frame");
        co_await engine::WaitUntil{[this] { return flag; }};
        log->push_back(tag + ":flag");
    }
    Routine counting() {
        for (;;) {
            ++counter;
            co_await engine::NextFrame();
        }
    }
    // Each step starts a fresh routine that carries on, the way a turn animation chains its frames.
    Routine chained(int left) {
        ++counter;
        co_await engine::NextFrame();
        if (left > 0) startRoutine(chained(left - 1));
    }
    Routine deactivatesItself() {
        log->push_back("before");
        gameObject().setActive(false);  // ends this very routine, but only once this step has returned
        log->push_back("after");
        co_await engine::NextFrame();
        log->push_back("never");
    }
};

struct Fixture {
    std::vector<std::string> log;
    HeadlessRuntime rt;
    Object* obj;
    Stepper* s;
    Fixture() {
        obj = &rt.world().createObject("o");
        s = &obj->addComponent<Stepper>();
        s->log = &log;
    }
};

}  // namespace

TEST(Routines, FirstStepRunsAtOnceLaterStepsOnTime) {
    Fixture f;
    f.s->startRoutine(f.s->waits("r"));
    EXPECT_EQ(f.log, (std::vector<std::string>{"r:begin"}));
    f.rt.advance(0.45);
    EXPECT_EQ(f.log.size(), 1u);
    f.rt.advance(0.05);  // 30 frames: 0.5 s
    EXPECT_EQ(f.log.back(), "r:after 0.5");
    f.rt.step();
    EXPECT_EQ(f.log.back(), "r:next frame");
    f.rt.frames(10);
    EXPECT_EQ(f.log.back(), "r:next frame");
    f.s->flag = true;
    f.rt.step();
    EXPECT_EQ(f.log.back(), "r:flag");
    EXPECT_EQ(f.rt.world().routineCount(), 0u);
}

TEST(Routines, AWaitOfZeroResumesOnTheNextFrameAndSeveralRunSideBySide) {
    Fixture f;
    f.s->startRoutine(f.s->counting());
    f.s->startRoutine(f.s->counting());
    EXPECT_EQ(f.s->counter, 2);
    f.rt.frames(3);
    EXPECT_EQ(f.s->counter, 8);
}

TEST(Routines, EndWithTheirOwnerWhenDeactivatedOrDestroyed) {
    Fixture f;
    f.s->startRoutine(f.s->counting());
    f.rt.frames(2);
    f.obj->setActive(false);
    f.obj->setActive(true);  // reactivation does not bring it back
    const int before = f.s->counter;
    f.rt.frames(3);
    EXPECT_EQ(f.s->counter, before);

    f.s->startRoutine(f.s->counting());
    f.rt.world().destroy(f.obj);
    f.rt.frames(3);
    EXPECT_EQ(f.rt.world().routineCount(), 0u);
}

TEST(Routines, ARoutineStoppedFromInsideItsOwnStepFinishesThatStepSafely) {
    Fixture f;
    f.s->startRoutine(f.s->deactivatesItself());
    f.rt.frames(3);
    EXPECT_EQ(f.log, (std::vector<std::string>{"before", "after"}));
}

TEST(Routines, LongChainsOfRestartedRoutinesNeverNestOnTheStack) {
    // Thousands of hand-overs: each new routine is begun from its predecessor's last step and then
    // resumed by the scheduler, so the stack depth stays flat (a deep chain would overflow under ASan).
    Fixture f;
    f.s->startRoutine(f.s->chained(20000));
    f.rt.frames(20005);
    EXPECT_EQ(f.s->counter, 20001);
}
