#pragma once
#include <cstdint>

namespace engine {

/// Time as components read it. `delta` is the scaled frame time; a time scale of 0 stops timed waits,
/// delayed calls, tweens and frame-time animations, while `unscaledDelta` keeps running.
struct FrameTime {
    double time = 0;           ///< scaled game seconds since the run started
    double unscaledTime = 0;
    float delta = 0;           ///< scaled seconds of this frame
    float unscaledDelta = 0;
    float scale = 1;
    uint64_t frame = 0;        ///< number of the frame being run (1 for the first step)
};

/// The headless back end's fixed step.
inline constexpr double kFixedStep = 1.0 / 60.0;

}  // namespace engine
