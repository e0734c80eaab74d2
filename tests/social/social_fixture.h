#pragma once
// A headless run of the whole build for the online-scores tests, on a store in a folder of the test's own,
// so a restart (a new run on the same store) keeps the social network's session and the leaderboard, as a
// phone does. Other players' scores come from "other phones": stores of their own in the same folder,
// going through the same social network and leaderboard service.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backend/headless/headless_runtime.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "platform/social_services.h"
#include "scenes/scenes.h"
#include "scenes/settings.h"

namespace socialtest {

struct Player {
    std::string id;
    std::string name;
    int score;
    /// The display name the player's phone sets on the service; empty: their id, as the game sets it.
    std::string displayName = {};
};

class SocialTest : public ::testing::Test {
public:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dicefuse-social-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        restart();
    }
    void TearDown() override {
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    /// A new run of the application on the same store.
    void restart() {
        rt.reset();
        rt.emplace(dir + "/store.sqlite");
        registerScenes(world());
    }

    engine::World& world() { return rt->world(); }
    platform::LocalSocialNetwork& network() { return platform::socialNetwork(world()); }
    platform::LeaderboardClient& client() { return platform::leaderboardClient(world()); }
    void frames(int n) { rt->frames(n); }
    bool logged(const std::string& text) { return world().log().contains(text); }

    /// Opens a scene as the application would, and runs its first frame.
    void open(const std::string& name) {
        world().loadSceneNow(world().sceneIndex(name));
        rt->step();
    }
    /// Frames until the condition holds (at most `limit`); false when it never did.
    template <class F>
    bool until(F condition, int limit = 120) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            rt->step();
        }
        return condition();
    }
    /// Answers the login or share dialog once it shows.
    void answerWhenShown(platform::LocalSocialNetwork::Answer a) {
        ASSERT_TRUE(until([&] { return network().dialog().has_value(); }, 10)) << "no dialog was shown";
        ASSERT_TRUE(network().answer(a));
    }
    engine::Object* find(const std::string& name) { return world().find(name); }
    engine::Text* text(const std::string& name) {
        engine::Object* o = world().findIncludingInactive(name);
        return o ? o->getComponent<engine::Text>() : nullptr;
    }
    engine::Image* image(const std::string& name) {
        engine::Object* o = world().findIncludingInactive(name);
        return o ? o->getComponent<engine::Image>() : nullptr;
    }
    bool shown(const std::string& name) {
        engine::Object* o = world().findIncludingInactive(name);
        return o && o->activeInHierarchy();
    }

    /// The player of this store is `id`; logs in from the login screen and waits for the main menu.
    void logInFromLoginScreen(const std::string& id, const std::string& name) {
        network().putAccount(id, name);
        network().setProfileAccount(id);
        open("01_MainMenu");
        world().findComponent("MainMenu")->callMethod("LoginWithFacebook");
        answerWhenShown(platform::LocalSocialNetwork::Answer::Accept);
        ASSERT_TRUE(until([&] { return world().activeScene() == "MainMenue"; })) << "the main menu did not open";
    }

    /// Scores of other players, posted from their own phones (stores beside this one) through the same
    /// network and service. Each becomes an account; `friendsWith` (if given) (an account already) is made their friend.
    void seedScores(const std::vector<Player>& players, const std::optional<std::string>& friendsWith = {}) {
        engine::Log log;
        uint64_t frame = 0;
        auto clock = [&frame] { return frame; };
        for (const Player& p : players) {
            platform::LocalSocialNetwork phone(log, clock, dir + "/social.json", "phone-" + p.id + ".sqlite");
            phone.putAccount(p.id, p.name);
            if (friendsWith) {
                ASSERT_TRUE(phone.makeFriends(p.id, *friendsWith)) << "make the account first";
            }
            phone.setProfileAccount(p.id);
            phone.init(nullptr, nullptr);
            phone.logInWithReadPermissions({"public_profile"}, nullptr);
            auto pump = [&](platform::LocalSocialNetwork& n, platform::EmbeddedLeaderboardService* s, auto done) {
                for (int i = 0; i < 100 && !done(); ++i) {
                    ++frame;
                    n.pump();
                    if (s) s->pump();
                }
            };
            pump(phone, nullptr, [&] { return phone.dialog().has_value(); });
            phone.answer(platform::LocalSocialNetwork::Answer::Accept);
            pump(phone, nullptr, [&] { return phone.isLoggedIn(); });
            platform::EmbeddedLeaderboardService service(log, clock, phone, dir + "/leaderboard.sqlite");
            std::string ticket;
            bool posted = false;
            service.loginWithSocialToken("T", phone.accessToken(), [&](const std::string&, const std::string& t) {
                ticket = t;
                service.updateDisplayName(ticket, p.displayName.empty() ? p.id : p.displayName, [&](const std::string&) {
                    service.updateStatistic(ticket, "Default", p.score, [&](const std::string&) { posted = true; });
                });
            });
            pump(phone, &service, [&] { return posted; });
            ASSERT_TRUE(posted) << "could not post the score of " << p.id;
        }
    }

    std::string dir;
    std::optional<engine::HeadlessRuntime> rt;
};

}  // namespace socialtest
