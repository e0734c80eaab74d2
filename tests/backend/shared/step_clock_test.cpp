/*
 * Feeds spans of real time to the step clock and counts the fixed steps it hands back. Time short
 * of a step stays owed and is added to the next span, so each test depends on the order of its
 * `advance` calls.
 */
#include "backend/shared/step_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using backend::StepClock;
constexpr double kStep = engine::kFixedStep;

struct Case {
    const char* what;
    std::vector<double> loops;  ///< real seconds between loops
    std::vector<int> steps;     ///< the steps each loop runs
};

TEST(StepClock, SpendsRealTimeInWholeFixedStepsAndDropsOnlyALongStall) {
    const Case cases[] = {
        {"a 60 Hz display: one step a loop", {kStep, kStep, kStep}, {1, 1, 1}},
        {"a 120 Hz display: a step every other loop", {kStep / 2, kStep / 2, kStep / 2, kStep / 2}, {0, 1, 0, 1}},
        {"a late frame runs the steps it missed", {kStep, 3 * kStep, kStep}, {1, 3, 1}},
        {"owed time carries into the next loop", {1.5 * kStep, 1.5 * kStep, 0.5 * kStep}, {1, 2, 0}},
        {"a long stall runs at most kMaxSteps and drops the rest", {2.0, kStep}, {StepClock::kMaxSteps, 1}},
        {"time that goes back counts as none", {-1.0, kStep}, {0, 1}},
    };
    // A fresh clock for each case, as owed time would leak into the next. With spans of 1.5, 1.5
    // and 0.5 steps, the first runs 1 and owes 0.5, the second reaches 2, the third runs none.
    for (const Case& c : cases) {
        StepClock clock;
        std::vector<int> got;
        for (double dt : c.loops) got.push_back(clock.advance(dt));
        EXPECT_EQ(got, c.steps) << c.what;
    }
}

TEST(StepClock, TenSecondsOfSixtiethsMakeSixHundredStepsWithNoStepLost) {
    StepClock clock;
    int steps = 0;
    for (int i = 0; i < 600; i++) steps += clock.advance(1.0 / 60.0);
    EXPECT_EQ(steps, 600);
}

TEST(StepClock, TheFirstLoopStepsAtOnceAndAResetForgetsTheTimeAway) {
    StepClock clock;
    clock.oweOneStep();
    EXPECT_EQ(clock.advance(0), 1);
    EXPECT_EQ(clock.advance(0.9 * kStep), 0);
    EXPECT_NEAR(clock.untilNext(), 0.1 * kStep, 1e-9);
    clock.reset();  // minimised: the owed 0.9 step is not played
    EXPECT_NEAR(clock.untilNext(), kStep, 1e-9);
    // Had the 0.9 survived the reset, 1.4 steps would be owed and one would run.
    EXPECT_EQ(clock.advance(0.5 * kStep), 0);
}

}  // namespace
