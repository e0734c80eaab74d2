#pragma once
#include "engine/world.h"

namespace scenes {
inline constexpr const char* kLeaderboardScene = "02_LeaderboardMenu";
/// The leaderboard screen (LeaderboardMenu on "LeaderboardMenu", pages of 10): the friends / everyone
/// slider, a list of six rows in view with its scrollbar, a line that says why the list is empty, share,
/// the social network's friends list (InitFb), the platform sign-in (PSActivate) and the back button.
void buildLeaderboard(engine::World& w);
}  // namespace scenes
