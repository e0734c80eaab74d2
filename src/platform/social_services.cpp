/*
 * Builds one run's social network, leaderboard service and leaderboard client on first use and
 * keeps them in the run's state. Accessors for these go through of(), which makes whatever is
 * still absent, so the scores settings have to be written before the first such call. A SocialHost
 * made alongside pumps the network and then the service each frame, and mirrors the network's
 * pending question as a dialog. The buttons pass the answer to the network, and the widgets go
 * once the question has gone.
 */
#include "platform/social_services.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/object.h"
#include "engine/widgets.h"
#include "platform/daily_day.h"

namespace platform {

namespace {

// Once made, exactly one of service and remote is set. Members are destroyed in reverse order, so
// the client goes before the service and network it was given references to.
struct SocialServices {
    std::unique_ptr<LocalSocialNetwork> network;
    std::unique_ptr<EmbeddedLeaderboardService> service;
    std::unique_ptr<NetworkLeaderboardService> remote;
    std::unique_ptr<LeaderboardClient> client;
    engine::Handle<SocialHost> host;
};

SocialServices& of(engine::World& w) {
    SocialServices& s = w.run().get<SocialServices>();
    if (!s.network) {
        const std::string store = w.store().path();
        std::string folder, profile = "memory";
        if (!store.empty()) {
            // A store at saves/a.db gives folder saves and profile a.db. A bare a.db has no parent
            // path, so the folder becomes a dot: an empty folder would leave both file paths below
            // empty, as if there were no store.
            const std::filesystem::path p(store);
            folder = p.parent_path().empty() ? "." : p.parent_path().string();
            profile = p.filename().string();
        }
        // The services count time in frames, not seconds.
        auto clock = [&w] { return w.time().frame; };
        s.network = std::make_unique<LocalSocialNetwork>(w.log(), clock, folder.empty() ? "" : folder + "/social.json",
                                                         profile);
        const OnlineScoresSettings& online = onlineScoresSettings(w);
        s.network->settings().tokenKey = online.socialTokenKey;
        LeaderboardService* service = nullptr;
        if (online.leaderboardUrl.empty()) {
            s.service = std::make_unique<EmbeddedLeaderboardService>(
                w.log(), clock, *s.network, folder.empty() ? "" : folder + "/leaderboard.sqlite");
            s.service->settings().verifier = online.verifier;
            s.service->settings().slicedVerifier = online.slicedVerifier;
            s.service->settings().requireVerified = online.requireVerified;
            s.service->settings().gameIdOf = online.gameIdOf;
            s.service->settings().issuedVerifier = online.issuedVerifier;
            s.service->settings().slicedIssuedVerifier = online.slicedIssuedVerifier;
            // The service's day is the run's: a script that sets the day plays that day against it.
            s.service->settings().now = [&w] { return nowSeconds(w); };
            service = s.service.get();
        } else {
            s.remote = std::make_unique<NetworkLeaderboardService>(w.log(), clock, *s.network, online.leaderboardUrl);
            // The delay comes from a default-constructed embedded Settings, so the two kinds of
            // service share one default instead of a second constant here.
            if (online.answersOnFrames)
                s.remote->answerOnFrames(EmbeddedLeaderboardService::Settings{}.answerFrames);
            service = s.remote.get();
        }
        s.client = std::make_unique<LeaderboardClient>(w, *s.network, *service);
    }
    // Checked apart from the network, so a host that has gone is made again on the next access
    // while the services and their state stay.
    if (!s.host) {
        engine::Object& o = w.createObject("SocialServices");
        o.keepAcrossLoads();
        s.host = &o.addComponent<SocialHost>();
    }
    return s;
}

}  // namespace

OnlineScoresSettings& onlineScoresSettings(engine::World& w) { return w.run().get<OnlineScoresSettings>(); }
LocalSocialNetwork& socialNetwork(engine::World& w) { return *of(w).network; }
EmbeddedLeaderboardService& leaderboardService(engine::World& w) {
    SocialServices& s = of(w);
    if (!s.service) throw std::logic_error("this run's leaderboard service is the score server at " +
                                           onlineScoresSettings(w).leaderboardUrl);
    return *s.service;
}
NetworkLeaderboardService* networkLeaderboardService(engine::World& w) { return of(w).remote.get(); }
LeaderboardClient& leaderboardClient(engine::World& w) { return *of(w).client; }
// Reads the run's state directly because of() would create what is being asked about; the network
// is the first pointer of() fills.
bool socialServicesMade(engine::World& w) { return w.run().get<SocialServices>().network != nullptr; }

void SocialHost::bindMethods(engine::MethodTable& t) {
    t.add("Accept", &SocialHost::Accept);
    t.add("Cancel", &SocialHost::Cancel);
}

void SocialHost::update() {
    SocialServices& s = of(world());
    // Pumping comes before the dialog check, so a question raised or settled by the pump changes
    // the screen in the same frame.
    s.network->pump();
    if (s.service) s.service->pump();
    if (s.remote) s.remote->pump();
    const auto& d = s.network->dialog();
    if (d && !dialog_) showDialog(*d);
    if (!d && dialog_) {
        world().destroy(dialog_.get());
        dialog_ = {};
    }
}

void SocialHost::Accept() { socialNetwork(world()).answer(LocalSocialNetwork::Answer::Accept); }
void SocialHost::Cancel() { socialNetwork(world()).answer(LocalSocialNetwork::Answer::Cancel); }

// Everything hangs under one root, so update() removes the dialog by destroying that object.
// Layers are 40 for the shade, 41 for the panel, 42 for texts and buttons and 43 for the button
// labels.
void SocialHost::showDialog(const LocalSocialNetwork::Dialog& d) {
    engine::World& w = world();
    engine::Object& root = w.createObject("SocialDialog", &gameObject());
    dialog_ = &root;
    auto widget = [&](auto& c, engine::Vec2 size, int layer) {
        c.size = size;
        c.layer = kLayer + layer;
    };
    // A full-screen shade that swallows every touch missing the dialog's buttons.
    auto& shade = w.createObject("Shade", &root).addComponent<engine::Button>();
    shade.sprite = "panel";
    shade.color = {0, 0, 0, 0.6f};
    widget(shade, {8, 13}, 0);
    auto& panel = w.createObject("Panel", &root).addComponent<engine::Image>();
    panel.sprite = "panel";
    widget(panel, {4.8f, 3.6f}, 1);
    auto text = [&](const char* name, const std::string& words, float y, float size) {
        engine::Object& o = w.createObject(name, &root);
        o.setLocalPosition({0, y, 0});
        auto& t = o.addComponent<engine::Text>();
        t.text = words;
        t.fontSize = size;
        widget(t, {4.4f, 0.6f}, 2);
    };
    const bool login = d.kind == LocalSocialNetwork::Dialog::Kind::Login;
    text("Title", login ? "Log in with Facebook" : "Share on Facebook", 1.2f, 0.32f);
    text("Who", login ? "Continue as " + d.accountName + "?" : d.accountName + " shares \"" + d.title + "\"", 0.35f, 0.28f);
    text("Note", login ? "Dice Fuse will see your name, picture and friends" : "Your friends will see the link", -0.25f,
         0.2f);
    // Buttons are 1.9 wide and centred at -1.1 and 1.1, so a gap of 0.3 stays between them and
    // their outer edges at 2.05 lie inside the panel's half width of 2.4.
    auto button = [&](const char* name, const char* label, float x, const char* method) {
        engine::Object& o = w.createObject(name, &root);
        o.setLocalPosition({x, -1.1f, 0});
        auto& b = o.addComponent<engine::Button>();
        b.sprite = "button";
        widget(b, {1.9f, 0.75f}, 2);
        b.bind(*this, method);
        engine::Object& l = w.createObject("Label", &o);
        auto& t = l.addComponent<engine::Text>();
        t.text = label;
        t.fontSize = 0.3f;
        widget(t, {1.9f, 0.75f}, 3);
    };
    button("CancelButton", "Cancel", -1.1f, "Cancel");
    button("AcceptButton", login ? "Continue" : "Share", 1.1f, "Accept");
}

}  // namespace platform
