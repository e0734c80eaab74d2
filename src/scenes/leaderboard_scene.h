#pragma once
#include "engine/world.h"

namespace scenes {
inline constexpr const char* kLeaderboardScene = "02_LeaderboardMenu";
/// The leaderboard screen: an empty board panel for now and the back button (LeaderboardMenu.Back).
void buildLeaderboard(engine::World& w);
}  // namespace scenes
