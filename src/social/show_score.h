#pragma once
// Shows a stored integer, named by a key set in the scene, in the text widget of its object each time the
// object is shown (0 when the key was never stored).
#include <string>

#include "engine/component.h"

class ShowScore : public engine::Component {
    ENGINE_COMPONENT(ShowScore)
public:
    static void bindMethods(engine::MethodTable&) {}
    /// The key whose value the text shows.
    std::string prefsID;
    void onEnable() override;
};
