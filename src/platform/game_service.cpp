/*
 * Answers sign-in questions from answers_, which a successful request updates, so later questions
 * get a yes.
 */
#include "platform/game_service.h"

#include "engine/log.h"

namespace platform {

bool LocalGameService::isLocalUserSignedIn(engine::Log& log) {
    log.info(std::string("game service: local user signed in: ") + (answers_.signedIn ? "yes" : "no"));
    return answers_.signedIn;
}

void LocalGameService::signInLocalUser(engine::Log& log, std::function<void(bool)> done) {
    ++requests_;
    const bool ok = answers_.signInSucceeds;
    if (ok) answers_.signedIn = true;
    log.info(std::string("game service: sign-in request ") + (ok ? "accepted" : "declined"));
    // Runs last, so a callback that asks again sees the new state; it may be empty.
    if (done) done(ok);
}

}  // namespace platform
