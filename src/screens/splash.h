#pragma once
// The splash scene's only behaviour: hand over to the login screen as soon as it is first enabled. It shows
// for the one frame the login screen takes to load.
#include "engine/component.h"

class Splash : public engine::Component {
    ENGINE_COMPONENT(Splash)
public:
    static void bindMethods(engine::MethodTable& t);
    void start() override;
    /// Loads "01_MainMenu" at once.
    void GotoHome();
};
