/*
 * Runs login as a chain of answers: a login without an error, confirmed by the network, starts the
 * profile query that fills the name and picture widgets.
 */
#include "social/fb_login.h"

#include "engine/log.h"
#include "engine/world.h"
#include "platform/social_services.h"
#include "social/profile_queries.h"

void FbLogin::bindMethods(engine::MethodTable& t) { t.add("FbLoginFunction", &FbLogin::FbLoginFunction); }

void FbLogin::FbLoginFunction() {
    // The answer may arrive after this component is gone; the handle then gives null and the
    // answer is dropped.
    const engine::Handle<FbLogin> self(this);
    platform::socialNetwork(world()).logInWithReadPermissions({"public_profile"}, [self](const platform::LoginResult& r) {
        if (auto* c = self.get()) c->AuthCallBack(r);
    });
}

void FbLogin::AuthCallBack(const platform::LoginResult& result) {
    if (!result.error.empty()) {
        world().log().error(result.error);
        if (auto* t = usernametxt.get()) t->text = "Auth " + result.error;
        return;
    }
    // The absence of an error is not taken as a login; if the network says no, the widgets stay as
    // they were.
    if (platform::socialNetwork(world()).isLoggedIn()) DealWithFbMenu();
}

void FbLogin::DealWithFbMenu() {
    // The error callback holds the text's handle, so it needs the widget but not this component.
    const engine::Handle<engine::Text> name = usernametxt;
    social::queryProfile(world(), usernametxt, dp, [name](const std::string& error) {
        if (auto* t = name.get()) t->text = "name " + error;
    });
}
