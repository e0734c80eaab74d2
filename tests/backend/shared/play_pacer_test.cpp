#include "backend/shared/play_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using backend::NextFrame;
using backend::PlayPacer;
using Paint = PlayPacer::Paint;
constexpr double kStep = engine::kFixedStep;

/// Runs one frame of `seconds` the way a back end does: the steps due, then a paint of `print` when any may be.
Paint frame(PlayPacer& p, double seconds, uint64_t print) {
    const int steps = p.advance(seconds);
    return p.mayPaint(steps) ? p.paint(print, steps) : Paint::None;
}

TEST(PlayPacer, TheFirstFrameStepsAtOnceAndPaintsTheWholeScreen) {
    PlayPacer p;
    EXPECT_EQ(p.advance(0), 1);
    EXPECT_EQ(p.paint(42, 1), Paint::Whole);
    EXPECT_EQ(frame(p, kStep, 42), Paint::None) << "the same picture is not painted twice";
}

TEST(PlayPacer, AFramePaintsWhatChangedOrWhatInputMayHaveChanged) {
    struct Case {
        const char* what;
        double seconds;
        uint64_t print;
        bool input, whole;
        Paint paint;
    } cases[] = {
        {"nothing moved", kStep, 1, false, false, Paint::None},
        {"the picture changed", kStep, 2, false, false, Paint::Changed},
        {"input came and a step ran", kStep, 1, true, false, Paint::Changed},
        {"input came but no step is due: it waits for its step", kStep / 4, 1, true, false, Paint::None},
        {"the window was uncovered, though nothing moved", kStep, 1, false, true, Paint::Whole},
        {"uncovered with no step due: painted at once", 0, 1, false, true, Paint::Whole},
    };
    for (const Case& c : cases) {
        PlayPacer p;
        frame(p, 0, 1);  // the first, whole paint
        if (c.input) p.inputCame();
        if (c.whole) p.paintWhole();
        // Told before the print whether the frame paints whatever it shows: input after a step, or a whole
        // paint. Then the list is made at once; otherwise only the print is taken first.
        PlayPacer same = p;
        const int steps = same.advance(c.seconds);
        const bool certain = same.paints(steps);
        EXPECT_EQ(certain, c.whole || (c.input && c.paint != Paint::None)) << c.what;
        EXPECT_EQ(frame(p, c.seconds, c.print), c.paint) << c.what;
    }
}

TEST(PlayPacer, InputIsSpentByTheStepThatTakesIt) {
    PlayPacer p;
    frame(p, 0, 1);
    p.inputCame();
    EXPECT_EQ(frame(p, kStep, 1), Paint::Changed);
    EXPECT_EQ(frame(p, kStep, 1), Paint::None);
}

TEST(PlayPacer, ThirtyStillStepsInARowRestTheLoopAndAChangeWakesIt) {
    PlayPacer p;
    frame(p, 0, 1);
    for (int i = 0; i < PlayPacer::kStillStepsBeforeRest; i++) frame(p, kStep, 1);
    EXPECT_EQ(p.next(0).kind, NextFrame::Kind::Sleep) << "thirty still steps: not yet";
    frame(p, kStep, 1);
    const NextFrame rest = p.next(0);
    EXPECT_EQ(rest.kind, NextFrame::Kind::Rest);
    EXPECT_DOUBLE_EQ(rest.seconds, PlayPacer::kRestWaitMs / 1000.0);
    // A rest never outlasts the steps one frame may catch up, so waking runs all the time that went by.
    EXPECT_LE(rest.seconds, backend::StepClock::kMaxSteps * kStep);
    EXPECT_EQ(frame(p, rest.seconds, 2), Paint::Changed);
    EXPECT_EQ(p.next(0).kind, NextFrame::Kind::Sleep);
}

TEST(PlayPacer, TheSleepIsWhatIsLeftOfTheStepAfterTheFrameItself) {
    PlayPacer p;
    frame(p, 0, 1);
    frame(p, kStep / 4, 1);
    const NextFrame next = p.next(kStep / 4);  // the frame took a quarter step of its own
    EXPECT_EQ(next.kind, NextFrame::Kind::Sleep);
    EXPECT_NEAR(next.seconds, kStep / 2, 1e-9);
    EXPECT_LT(p.next(kStep).seconds, 0) << "a frame longer than the step asks for no sleep";
}

TEST(PlayPacer, ForgottenTimeIsNotStepped) {
    PlayPacer p;
    frame(p, 0, 1);
    EXPECT_EQ(p.advance(0.9 * kStep), 0);
    p.forget();  // minimised, or a record watched meanwhile
    EXPECT_EQ(p.advance(0.5 * kStep), 0) << "the 0.9 step owed before is gone";
    EXPECT_EQ(p.advance(0.5 * kStep), 1);
}

}  // namespace
