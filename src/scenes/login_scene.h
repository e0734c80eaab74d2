#pragma once
#include "engine/world.h"

namespace scenes {
inline constexpr const char* kLoginScene = "01_MainMenu";
/// The login screen, with the login controller MainMenu on "LoginMenu": the player card (picture, name,
/// and once logged in the best score to post and the logout), log in (the main-menu button in its place
/// once logged in to the scores), play as guest, the leaderboard, and the loading line shown while a login
/// made at start is under way.
void buildLogin(engine::World& w);
}  // namespace scenes
