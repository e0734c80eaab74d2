#pragma once
// The input the world hands to the game, as a record sees it: touch down / move / up, the back key, the
// other key presses and the application's pause and resume, each with the number of frames the world had completed when it was handed
// over. A listener set on the world hears them; while one listens, touch points are snapped to a fixed grid
// before they are delivered, so what is written down is exactly what the game saw.
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/math.h"

namespace engine {

/// Touch points under a listener are whole multiples of this many world units (a power of two, so the
/// snapped value is exact in a float).
inline constexpr float kInputGrid = 1.0f / 1024.0f;

inline int toInputGrid(float v) { return int(std::lround(v / kInputGrid)); }
inline float fromInputGrid(int q) { return float(q) * kInputGrid; }
inline Vec3 snapToInputGrid(const Vec3& p) {
    return {fromInputGrid(toInputGrid(p.x)), fromInputGrid(toInputGrid(p.y)), fromInputGrid(toInputGrid(p.z))};
}

struct InputRecord {
    enum class Kind : uint8_t { Down, Move, Up, Back, Pause, Resume, Key };
    Kind kind = Kind::Down;
    Vec3 point{0, 0, 0};  ///< touches only: on the input grid
    uint64_t frame = 0;   ///< frames the world had completed when the input was handed over
    uint8_t keyCode = 0;  ///< keys only: KeyPress::Code and its character
    char keyChar = 0;
};

using InputListener = std::function<void(const InputRecord&)>;

}  // namespace engine
