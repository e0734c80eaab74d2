#pragma once
// Posts the player's best score to the online leaderboard each time its object is shown: the greatest of
// the three per-difficulty best scores, to the statistic "Default", through the leaderboard client (which
// only logs an error while the player is not signed in to the service; the next showing tries again). The
// post carries the record of the game that best came from, when the run keeps it, so the service can verify it.
#include "engine/component.h"

class PushScore : public engine::Component {
    ENGINE_COMPONENT(PushScore)
public:
    static void bindMethods(engine::MethodTable&) {}
    /// The best scores of modes 1, 2 and 3 as last read.
    int num1 = 0;
    int num2 = 0;
    int num3 = 0;
    void onEnable() override;
};
