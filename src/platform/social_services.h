#pragma once
// The run's online-scores services, made together on first use (the same per-run pattern as services.h):
// the social network stand-in, the leaderboard service (the embedded one, or the network client when the
// run's settings name a score server) and the one leaderboard client over them.
// Their files sit beside the store ("social.json", "leaderboard.sqlite"), so every store in a folder
// shares one social network and one leaderboard; a world without a store file keeps both in memory.
//
// SocialHost is the kept object "SocialServices" that comes with them: once a frame, on the frame-loop
// thread, it delivers the answers that are due, and while the network asks the player something (login,
// share) it shows that dialog above every screen, with its two buttons bound to Accept and Cancel.
#include "engine/component.h"
#include "engine/world.h"
#include "platform/leaderboard_client.h"
#include "platform/leaderboard_service.h"
#include "platform/network_leaderboard_service.h"
#include "platform/social_network.h"

namespace platform {

/// How this run reaches the online scores; set before the services are made (the scenes' settings do).
struct OnlineScoresSettings {
    std::string leaderboardUrl;  ///< empty: the embedded service; else the score server at this address
    std::string socialTokenKey;  ///< the key the social network signs its access tokens with (may be empty)
    bool requireVerified = false;  ///< the embedded service ranks only verified scores
    /// A headless run: the score server's answers come on the frames the embedded service's would
    /// (NetworkLeaderboardService::answerOnFrames), so a script plays the same against either.
    bool answersOnFrames = false;
    RecordVerifier verifier;       ///< how the embedded service verifies a score (set by the application)
    SlicedRecordVerifier slicedVerifier;  ///< the same a slice at a time (a build without threads uses it)
    /// A game begun from an issued start: the id its record names, and its check against that start.
    std::function<std::optional<std::string>(const std::string& record)> gameIdOf;
    IssuedVerifier issuedVerifier;
    SlicedIssuedVerifier slicedIssuedVerifier;
};
OnlineScoresSettings& onlineScoresSettings(engine::World& w);

LocalSocialNetwork& socialNetwork(engine::World& w);
/// The embedded service. Only for a run without a leaderboard address (a logic_error otherwise).
EmbeddedLeaderboardService& leaderboardService(engine::World& w);
/// The network client, when the run has a leaderboard address; null otherwise.
NetworkLeaderboardService* networkLeaderboardService(engine::World& w);
LeaderboardClient& leaderboardClient(engine::World& w);
/// Whether this run has made them yet (for a look that must not make them).
bool socialServicesMade(engine::World& w);

class SocialHost : public engine::Component {
    ENGINE_COMPONENT(SocialHost)
public:
    static void bindMethods(engine::MethodTable& t);
    /// Interface layer of the dialog: above every screen's dialogs.
    static constexpr int kLayer = 40;

    void update() override;
    /// The dialog's buttons.
    void Accept();
    void Cancel();

private:
    void showDialog(const LocalSocialNetwork::Dialog& d);
    engine::Handle<engine::Object> dialog_;
};

}  // namespace platform
