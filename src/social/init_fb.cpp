/*
 * Drives the network's SDK through callbacks that may answer in a later frame. Creation
 * initialises the SDK or, if that is done, only reports the app as active; the buttons then start
 * login, logout, the friends list or a share. Callbacks that need this component's widgets hold a
 * handle and check it, while the others capture just the world, the network or the log.
 */
#include "social/init_fb.h"

#include "engine/log.h"
#include "engine/object.h"
#include "platform/social_services.h"
#include "social/profile_queries.h"

void InitFb::bindMethods(engine::MethodTable& t) {
    t.add("FBLogin", &InitFb::FBLogin);
    t.add("CallLogout", &InitFb::CallLogout);
    t.add("GetFriendsPlayingThisGame", &InitFb::GetFriendsPlayingThisGame);
    t.add("FacebookSharefeed", &InitFb::FacebookSharefeed);
}

void InitFb::awake() {
    auto& network = platform::socialNetwork(world());
    // The SDK may already be initialised when this component is created, for example by another
    // component; init is then skipped.
    if (network.isInitialized()) {
        network.activateApp();
        return;
    }
    // The init callbacks capture the world instead of this component, because the show and hide
    // callback can be called long after the component is gone.
    engine::World& w = world();
    network.init(
        [&w] {
            auto& n = platform::socialNetwork(w);
            // The init callback does not itself mean success, so the state is asked again before
            // the app is reported active.
            if (n.isInitialized())
                n.activateApp();
            else
                w.log().error("Couldn't initialize");
        },
        [&w](bool shown) { w.setTimeScale(shown ? 1.0f : 0.0f); });
}

void InitFb::FBLogin() {
    const engine::Handle<InitFb> self(this);
    platform::socialNetwork(world()).logInWithReadPermissions({"public_profile", "user_friends"},
                                                              [self](const platform::LoginResult& r) {
                                                                  if (auto* c = self.get()) c->AuthCallBack(r);
                                                              });
}

void InitFb::AuthCallBack(const platform::LoginResult& result) {
    if (!result.error.empty()) {
        world().log().error(result.error);
        return;
    }
    // Login counts only once the network confirms it; an answer with neither an error nor a login
    // changes nothing.
    if (platform::socialNetwork(world()).isLoggedIn()) DealWithFbMenus();
}

void InitFb::DealWithFbMenus() {
    engine::World& w = world();
    social::queryProfile(w, FB_userName, FB_useerDp, [&w](const std::string& error) { w.log().error(error); });
}

void InitFb::CallLogout() { startRoutine(FBLogout()); }

engine::Routine InitFb::FBLogout() {
    auto& network = platform::socialNetwork(world());
    // The name and picture are cleared only after the network reports the logout as done, checked
    // once per frame. If it is already logged out after this call, the loop does not wait at all.
    network.logOut();
    while (network.isLoggedIn()) co_await engine::NextFrame();
    if (auto* i = FB_useerDp.get()) i->sprite.clear();
    if (auto* t = FB_userName.get()) t->text.clear();
}

void InitFb::GetFriendsPlayingThisGame() {
    const engine::Handle<InitFb> self(this);
    platform::socialNetwork(world()).api("/me/friends", [self](const platform::GraphResult& r) {
        InitFb* c = self.get();
        // The component can be destroyed while the request is under way; its list and template are
        // then gone too.
        if (!c) return;
        if (!r.error.empty()) {
            c->world().log().error(r.error);
            return;
        }
        // No value means a malformed answer and is logged, while an empty list is a valid answer
        // and simply adds no rows.
        const auto names = friendNames(r.rawResult);
        if (!names) {
            c->world().log().error("friends: the answer has no \"data\" list");
            return;
        }
        engine::Object* parent = c->GetFriendsPos.get();
        if (!parent || !c->friendstxtprefab) return;
        for (const std::string& name : *names) {
            // Made as a child, so it keeps its own local placement under the list.
            engine::Object& row = c->world().instantiate(c->friendstxtprefab, parent);
            engine::Text* text = row.getComponent<engine::Text>();
            // The row's own text widget wins; otherwise the first direct child that has one is
            // used. Deeper descendants are not searched, and a row without a text widget stays as
            // the template made it.
            for (size_t i = 0; !text && i < row.children().size(); ++i) text = row.children()[i]->getComponent<engine::Text>();
            if (text) text->text = name;
        }
    });
}

std::optional<std::vector<std::string>> InitFb::friendNames(const std::string& rawResult) {
    // The false argument turns off parse exceptions: bad JSON gives a discarded value, which fails
    // the is_object test below.
    const nlohmann::json parsed = nlohmann::json::parse(rawResult, nullptr, false);
    // The order matters: reading a missing key from a const JSON value is undefined, so contains
    // must come before the lookup.
    if (!parsed.is_object() || !parsed.contains("data") || !parsed["data"].is_array()) return std::nullopt;
    std::vector<std::string> names;
    // An entry without a text name still yields an empty string, so the result has one name per
    // entry: three entries, one of them nameless, give three names.
    for (const auto& entry : parsed["data"])
        names.push_back(entry.is_object() && entry.contains("name") && entry["name"].is_string()
                            ? entry["name"].get<std::string>()
                            : "");
    return names;
}

void InitFb::FacebookSharefeed() {
    auto& network = platform::socialNetwork(world());
    engine::Log& log = world().log();
    // The callback is static and gets the network and log by reference, so a share can finish
    // without this component.
    network.shareLink({kShareUrl, kShareTitle, kShareDescription, ""},
                      [&network, &log](const platform::ShareResult& r) { ShareCallback(network, log, r); });
}

void InitFb::SpentCoins(platform::SocialNetwork& network, int coins, const std::string& item) {
    network.logAppEvent("fb_mobile_spent_credits", float(coins), {{"fb_content_id", item}});
}

void InitFb::ShareCallback(platform::SocialNetwork& network, engine::Log& log, const platform::ShareResult& result) {
    SpentCoins(network, 2, "sharelink");
    if (!result.error.empty())
        log.error(result.error);
    else
        log.info(result.rawResult);
}
