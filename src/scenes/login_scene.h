#pragma once
#include "engine/world.h"

namespace scenes {
inline constexpr const char* kLoginScene = "01_MainMenu";
/// The login screen: play as guest and the leaderboard, with the login controller MainMenu on "LoginMenu".
void buildLogin(engine::World& w);
}  // namespace scenes
