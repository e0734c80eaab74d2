/*
 * Sets the login screen's visibility once from the stored state, then leaves the player's details
 * to a delayed routine.
 */
#include "social/check_fb.h"

#include "engine/object.h"
#include "engine/world.h"
#include "game/store_codec.h"

void CheckFb::start() {
    // Only a stored 1 counts as logged in; any other value shows the post-login actions.
    const bool loggedIn = world().store().getInt(kLoggedInKey) == 1;
    if (auto* t = _nameText.get()) t->gameObject().setActive(loggedIn);
    if (auto* o = _postLoginActions.get()) o->setActive(!loggedIn);
    if (auto* o = leaderboard.get()) o->setActive(loggedIn);
    startRoutine(checklogin());
}

engine::Routine CheckFb::checklogin() {
    co_await engine::Wait{2};
    showPlayerWhenSignedIn();
}
