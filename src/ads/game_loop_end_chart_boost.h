#pragma once
// Marks the moment 1.4 s after its object (the game-over dialog) is shown. The moment is announced in the log
// and asks no network for an ad: the dialog's own ShowTheAD already asks for the interstitial of a game's end.
#include "engine/component.h"

class GameLoopEndChartBoost : public engine::Component {
    ENGINE_COMPONENT(GameLoopEndChartBoost)
public:
    static void bindMethods(engine::MethodTable& t) { t.add("AdShow", &GameLoopEndChartBoost::AdShow); }
    void onEnable() override;

private:
    void AdShow();
};
