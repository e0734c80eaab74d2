#pragma once
// The build's scene list. Build positions matter: the application starts at position 0, and the
// leaderboard's back button returns to position 2.
#include "engine/world.h"

/// Registers every scene in build order:
///   0 "00_Splash"  1 "MainMenue"  2 "01_MainMenu"  3 "GamePlay"  4 "02_LeaderboardMenu"
/// The leaderboard is opened from the login screen, so position 2 is the login screen: back returns the
/// player where they came from, still free to log in or play as a guest.
void registerScenes(engine::World& w);
