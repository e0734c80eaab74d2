#include "scenes/scenes.h"

#include "engine/world.h"
#include "scenes/gameplay_scene.h"
#include "scenes/leaderboard_scene.h"
#include "scenes/login_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/splash_scene.h"

void registerScenes(engine::World& w) {
    // Build order (see scenes.h): position 2 is the login screen, the leaderboard's back target.
    w.registerScene(scenes::kSplashScene, scenes::buildSplash);
    w.registerScene(scenes::kMainMenuScene, scenes::buildMainMenu);
    w.registerScene(scenes::kLoginScene, scenes::buildLogin);
    w.registerScene("GamePlay", scenes::buildGamePlayScene);
    w.registerScene(scenes::kLeaderboardScene, scenes::buildLeaderboard);
}
