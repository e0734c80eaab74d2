#pragma once
// Marks the moment 1.4 s after its object (the game-over dialog) is shown. The moment is announced in the log
// and asks no network for an ad: the interstitial of a game's end waits until the player leaves the dialog
// (its restart and home buttons ask for it), so it never covers the result and its celebration.
#include "engine/component.h"

class GameLoopEndChartBoost : public engine::Component {
    ENGINE_COMPONENT(GameLoopEndChartBoost)
public:
    static void bindMethods(engine::MethodTable& t) { t.add("AdShow", &GameLoopEndChartBoost::AdShow); }
    void onEnable() override;

private:
    void AdShow();
};
