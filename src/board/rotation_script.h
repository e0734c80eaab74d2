#pragma once
// The final die's spin. Once the die sets ImRoted it spins at 1600 deg/s, then 1900 deg/s, and when its timer
// passes 2.2 it frees its cell and sets off the cell's final blast.
//
// The timer steps by a fixed 0.02 per FRAME in single precision, not by frame time: at 60 frames per second
// the speed changes on the 16th frame and the blast comes on the 111th (about 1.85 s). The turning itself
// uses frame time.
#include "engine/component.h"

class RotationScript : public engine::Component {
    ENGINE_COMPONENT(RotationScript)
public:
    static void bindMethods(engine::MethodTable&) {}

    bool ImRoted = false;     ///< the spin is running
    float speedRotate = 0;    ///< degrees per second
    float timerz = 0;

    void update() override;
};
