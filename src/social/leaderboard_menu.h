#pragma once
// The leaderboard screen's controller (scene "02_LeaderboardMenu"). For now only its back button; the
// pages of rows, the filter and sharing come with the online-scores work, on this same class.
#include "engine/component.h"

class LeaderboardMenu : public engine::Component {
    ENGINE_COMPONENT(LeaderboardMenu)
public:
    static void bindMethods(engine::MethodTable& t);

    /// The build position the back button returns to.
    static constexpr int kBackTarget = 2;

    /// Loads the scene at position 2 of the build's scene list.
    void Back();
};
