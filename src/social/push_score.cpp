#include "social/push_score.h"

#include <algorithm>

#include "engine/world.h"
#include "game/store_codec.h"
#include "platform/social_services.h"
#include "social/constants.h"

void PushScore::onEnable() {
    const auto& store = world().store();
    num1 = store.getInt(bestScoreKey(1));
    num2 = store.getInt(bestScoreKey(2));
    num3 = store.getInt(bestScoreKey(3));
    platform::leaderboardClient(world()).postStatistic(Constants::LeaderboardName, std::max({num1, num2, num3}),
                                                       nullptr);
}
