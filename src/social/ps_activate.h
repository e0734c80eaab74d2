#pragma once
// Signs the player in to the phone platform's game service when its screen starts, unless the player is
// signed in already. The sign-in's success flag only goes to the log.
#include "engine/component.h"

class PSActivate : public engine::Component {
    ENGINE_COMPONENT(PSActivate)
public:
    static void bindMethods(engine::MethodTable&) {}
    void start() override;
};
