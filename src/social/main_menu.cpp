#include "social/main_menu.h"

#include "engine/object.h"
#include "engine/world.h"
#include "game/store_codec.h"
#include "platform/social_services.h"
#include "screens/back_key.h"
#include "seams/app_controller.h"

void MainMenu::awake() {
    const bool wasLoggedIn = world().store().getInt(kLoggedInKey) == 1;
    // Logged in already (the screen entered again): no new login, so nothing to wait for.
    const bool loggingIn = wasLoggedIn && !platform::leaderboardClient(world()).isLoggedOnSocial();
    if (auto* l = loading.get()) l->setActive(loggingIn);
    if (loggingIn) LoginWithFacebook();
    showPlayerWhenSignedIn();
    showWaysOn();
}

void MainMenu::update() {
    showWaysOn();
    if (backReachesScreen(world())) {
        if (AppController::of(world()).mainMenuShown) OpenMainMenu();
        else world().quitApplication();
    }
}

void MainMenu::showWaysOn() {
    const auto& client = platform::leaderboardClient(world());
    const bool service = client.isLoggedOnService();
    if (auto* o = loginButton.get()) o->setActive(!service);
    if (auto* o = mainMenuButton.get()) o->setActive(service);
    // Logout belongs to every logged-in state, also one whose service login was refused.
    if (auto* o = _postLoginActions.get(); o && client.isLoggedOnSocial()) o->setActive(true);
}
