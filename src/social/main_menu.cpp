/*
 * Restores a stored login as the screen is created, then shows the name and picture already known.
 */
#include "social/main_menu.h"

#include "engine/object.h"
#include "engine/world.h"
#include "game/store_codec.h"

void MainMenu::awake() {
    const bool wasLoggedIn = world().store().getInt(kLoggedInKey) == 1;
    if (auto* l = loading.get()) l->setActive(wasLoggedIn);
    if (wasLoggedIn) LoginWithFacebook();
    showPlayerWhenSignedIn();
}
