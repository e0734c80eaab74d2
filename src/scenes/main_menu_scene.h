#pragma once
#include "engine/world.h"

namespace scenes {
inline constexpr const char* kMainMenuScene = "MainMenue";
/// The game's main menu: play (opens the difficulty dialog), the mute switch, rate us and privacy; the
/// screen controller on "UIManager" with IsMainMenue set; the difficulty dialog "DifficultyDialog" with
/// TestLeaderBoard; the rate dialog "RateDialog"; the screen fitting.
void buildMainMenu(engine::World& w);
}  // namespace scenes
