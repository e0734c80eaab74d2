#pragma once
// The simulation clock of a back end that runs in real time (the window, a browser). The world only ever
// moves in steps of engine::kFixedStep, as it does under the headless back end and the bot, so whatever
// counts frames means the same in the window as in a replay.
// Real time accumulates here and is spent in whole steps: a late frame runs the steps it missed, at most
// kMaxSteps of them (a tenth of a second, the longest frame the window ever ran as one); a longer stall (a
// debugger, a swapped-out process, a window dragged) drops the rest, so the game slows for a moment rather
// than racing to catch up. Time is never stepped as one long frame.
#include <algorithm>

#include "engine/frame_time.h"

namespace backend {

class StepClock {
public:
    static constexpr int kMaxSteps = 6;

    /// `seconds` of real time went by (negative counts as none); returns the steps now due, 0 to kMaxSteps.
    int advance(double seconds) {
        owed_ = std::min(owed_ + std::max(seconds, 0.0), kMaxSteps * engine::kFixedStep);
        // A whole step is due once the owed time reaches it; the tolerance keeps 1/60 s added sixty times from
        // coming out a hair short of sixty steps.
        const int steps = std::min(kMaxSteps, int((owed_ + kSlack) / engine::kFixedStep));
        owed_ = std::max(0.0, owed_ - steps * engine::kFixedStep);
        return steps;
    }

    /// Seconds until the next step is due.
    double untilNext() const { return std::max(0.0, engine::kFixedStep - owed_ - kSlack); }

    /// Forgets the time owed (the window was away: nothing is stepped for it). The next advance starts anew.
    void reset() { owed_ = 0; }

    /// Owes one step at once: the first loop of the window steps the world before it draws anything.
    void oweOneStep() { owed_ = std::max(owed_, engine::kFixedStep); }

private:
    static constexpr double kSlack = 1e-9;
    double owed_ = 0;
};

}  // namespace backend
