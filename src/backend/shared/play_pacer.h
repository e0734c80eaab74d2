#pragma once
// How a back end paces the game's frames, whatever calls it: the desktop loop that sleeps between steps or
// a browser's animation-frame callback. Real time is spent in whole fixed steps (StepClock); a frame paints
// only when what it shows changed, when input came that may change it, or when the whole screen must be
// painted again (first frame, uncovered, resized). After kStillStepsBeforeRest steps that changed nothing
// the game rests: a desktop loop then waits in its event queue instead of spinning, never longer than the
// steps one frame may catch up (kRestWaitMs), so the world keeps its time for delayed calls and routines.
#include <cstdint>

#include "backend/shared/step_clock.h"

namespace backend {

/// What a back end does before the next frame.
struct NextFrame {
    enum class Kind {
        Now,    ///< run it at once
        Sleep,  ///< after `seconds` (the next step is due then)
        Rest,   ///< at the next input, or after `seconds` at the latest: nothing on screen moves
        Away,   ///< at the next input: nothing is shown and nobody looks (minimised)
    };
    Kind kind = Kind::Now;
    double seconds = 0;
};

class PlayPacer {
public:
    static constexpr int kStillStepsBeforeRest = 30;
    /// Five steps: a rest never outlasts what StepClock lets one frame catch up.
    static constexpr int kRestWaitMs = 83;

    /// What a frame paints of the screen.
    enum class Paint { None, Changed, Whole };

    PlayPacer() { clock_.oweOneStep(); }

    /// Steps due after `seconds` of real time.
    int advance(double seconds) { return clock_.advance(seconds); }
    /// The time that went by was not played (away, or something else was shown): nothing is owed for it.
    void forget() { clock_.reset(); }
    /// The next frame paints the whole screen.
    void paintWhole() { whole_ = true; }
    /// Input waits in the world for the next step, and may change what is shown.
    void inputCame() { input_ = true; }

    /// Whether a frame that ran `steps` steps needs its draw list at all.
    bool mayPaint(int steps) const { return steps > 0 || whole_; }
    /// Whether a frame that ran `steps` steps paints whatever its list holds (input came, or the whole
    /// screen is due), so its list is wanted before its print.
    bool paints(int steps) const { return whole_ || (input_ && steps > 0); }
    /// What the frame paints, given the fingerprint of its draw list; counts the still steps.
    Paint paint(uint64_t print, int steps) {
        Paint p = Paint::None;
        if (print != lastPrint_ || (input_ && steps > 0) || whole_) {
            still_ = 0;
            p = whole_ ? Paint::Whole : Paint::Changed;
            lastPrint_ = print;
            whole_ = false;
        } else {
            still_ += steps;
        }
        if (steps > 0) input_ = false;
        return p;
    }

    /// What comes after a frame that ended `spent` seconds after it read the clock.
    NextFrame next(double spent) const {
        if (still_ > kStillStepsBeforeRest) return {NextFrame::Kind::Rest, kRestWaitMs / 1000.0};
        return {NextFrame::Kind::Sleep, clock_.untilNext() - spent};
    }

private:
    StepClock clock_;
    uint64_t lastPrint_ = 0;
    int still_ = 0;
    bool whole_ = true;
    bool input_ = false;
};

}  // namespace backend
