#pragma once
// Asks for one interstitial each time its object is enabled: a dialog that carries it asks again every time
// it is shown. The facade's network choice and readiness decide whether one appears.
#include "engine/component.h"

class ShowTheAD : public engine::Component {
    ENGINE_COMPONENT(ShowTheAD)
public:
    static void bindMethods(engine::MethodTable&) {}
    void onEnable() override;
};
