#pragma once
// Puts a dialog back in its rest pose each time it is shown. A dialog that closed with its "Close" clip is
// left shrunk when it is hidden, and the engine's animator does not reset on enable; without this the next
// showing would be invisible. Fires the animator's "Rest" clip (an instant, no visible animation) so that a
// half-played "Close" does not carry on either.
#include "engine/component.h"
#include "engine/math.h"

class RestPose : public engine::Component {
    ENGINE_COMPONENT(RestPose)
public:
    static void bindMethods(engine::MethodTable&) {}
    void awake() override;
    void onEnable() override;

private:
    engine::Vec3 restPosition_{};
    engine::Vec3 restScale_{1, 1, 1};
};
