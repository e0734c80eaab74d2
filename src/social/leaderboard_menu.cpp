#include "social/leaderboard_menu.h"

#include "engine/world.h"

void LeaderboardMenu::bindMethods(engine::MethodTable& t) { t.add("Back", &LeaderboardMenu::Back); }

void LeaderboardMenu::Back() { world().loadScene(kBackTarget); }
