#pragma once
// Consumes the main-menu ad mark (AppController::chartBoostMainMenu) the first time the main menu starts after
// the player left a screen for it. The moment is announced in the log and asks no network for an ad: the way
// into the main menu already had its interstitial (leaving the board from the pause dialog).
#include "engine/component.h"

class MainMenuChartBoost : public engine::Component {
    ENGINE_COMPONENT(MainMenuChartBoost)
public:
    static void bindMethods(engine::MethodTable&) {}
    void start() override;
};
