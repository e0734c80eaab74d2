#include "social/main_menu.h"

#include "engine/world.h"

void MainMenu::bindMethods(engine::MethodTable& t) {
    t.add("SeeLeaderboard", &MainMenu::SeeLeaderboard);
    t.add("PlayAsGuest", &MainMenu::PlayAsGuest);
}

void MainMenu::SeeLeaderboard() { world().loadScene("02_LeaderboardMenu"); }

void MainMenu::PlayAsGuest() {
    world().store().setInt("IsLoggedIn", 0);
    world().loadScene("MainMenue");
}
