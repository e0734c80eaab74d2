#include "scenes/scenes.h"

#include "engine/world.h"
#include "scenes/gameplay_scene.h"
#include "scenes/leaderboard_scene.h"
#include "scenes/login_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/splash_scene.h"
#include "screens/keyboard_play.h"

namespace {
/// Every scene can be played from the keyboard: its builder, then the keyboard's own object.
engine::SceneBuilder withKeyboard(engine::SceneBuilder build) {
    return [build = std::move(build)](engine::World& w) {
        build(w);
        w.createObject("Keyboard").addComponent<KeyboardPlay>();
    };
}
}  // namespace

void registerScenes(engine::World& w) {
    // Build order (see scenes.h): position 2 is the login screen, the leaderboard's back target.
    w.registerScene(scenes::kSplashScene, withKeyboard(scenes::buildSplash));
    w.registerScene(scenes::kMainMenuScene, withKeyboard(scenes::buildMainMenu));
    w.registerScene(scenes::kLoginScene, withKeyboard(scenes::buildLogin));
    w.registerScene("GamePlay", withKeyboard(scenes::buildGamePlayScene));
    w.registerScene(scenes::kLeaderboardScene, withKeyboard(scenes::buildLeaderboard));
}
