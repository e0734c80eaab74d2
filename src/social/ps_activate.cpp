#include "social/ps_activate.h"

#include "engine/log.h"
#include "engine/world.h"
#include "platform/services.h"

void PSActivate::start() {
    auto& service = platform::gameService(world());
    if (service.isLocalUserSignedIn(world().log())) return;
    // The completion may come after this screen is gone: it holds a handle, not a pointer.
    const engine::Handle<engine::Component> self(this);
    service.signInLocalUser(world().log(), [self](bool success) {
        if (engine::Component* c = self.get())
            c->world().log().info(std::string("PSActivate: game service sign-in ") + (success ? "succeeded" : "failed"));
    });
}
