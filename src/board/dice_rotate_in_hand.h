#pragma once
#include "engine/component.h"

/// Marker kept for scene data that refers to it: no fields, no behaviour.
class DiceRotateInHand : public engine::Component {
    ENGINE_COMPONENT(DiceRotateInHand)
public:
    static void bindMethods(engine::MethodTable&) {}
};
