#pragma once
// The leaderboard service client: the one object the online-scores screens talk to. It logs the player in
// through the social network, then onto the leaderboard service some frames later, sets the player's
// display name on the service to the social-network user id (so rows can be matched to accounts), posts a
// statistic, fetches ranking pages, other players' names and pictures, and shares a link. One per run
// (platform::leaderboardClient), so its login state is shared by every screen and survives scene changes.
//
// Callbacks run on the frame-loop thread, on a later frame than the call. A caller whose callback may
// outlive it (a screen's component) checks its own handle inside. An answer that belongs to an earlier
// login (the player logged out in between) is dropped. Tokens and tickets are never logged.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/leaderboard_service.h"
#include "platform/social_network.h"

namespace engine {
class World;
}

namespace platform {

class LeaderboardClient {
public:
    LeaderboardClient(engine::World& world, SocialNetwork& social, LeaderboardService& service);

    /// The leaderboard service title id; empty means the service is not configured.
    std::string titleId = "DF1CE";
    /// What Share posts.
    ShareLink shareContent{"https://dicefuse.example/play", "Dice Fuse", "Merge the dice, chase the 7.",
                           "https://dicefuse.example/icon.png"};

    bool isLoggedOnSocial() const { return socialLoggedIn_; }
    bool isLoggedOnService() const { return serviceLoggedIn_; }
    /// A login is under way: asked of the social network, or logged on to it and waiting for the service.
    bool isLoggingOn() const { return loggingOn_; }
    /// The account's full name; empty until known.
    const std::string& playerName() const { return playerName_; }
    /// The player's 140 × 140 picture, fetched after the service login.
    const std::optional<Picture>& playerPicture() const { return playerPicture_; }
    const std::string& socialUserId() const { return socialUserId_; }

    /// Logs on through the social network (permissions "public_profile", "email", "user_friends"). On
    /// success stores 1 under "IsLoggedIn", fetches the name, logs onto the service and calls `success`;
    /// still logged in to the network from before, the same without asking, `success` at once. On failure
    /// or cancel calls `failure`. Either may be empty.
    void logOnSocial(std::function<void()> success, std::function<void()> failure);
    /// Signs out of the network: both flags false, name empty, picture gone, 0 under "IsLoggedIn".
    void logOut();
    /// Sets the player's value of the statistic on the service; only logs an error when not signed in to it.
    /// `record`, when not empty, is the record of the game the value came from, for the service to verify.
    /// A service that ranks only verified scores and refuses this one: logged, and shown to the player (an
    /// engine notice with the service's words).
    /// `failed`, when given, hears the error of a post that did not land (after it is logged).
    void postStatistic(const std::string& name, int value, std::function<void()> done, const std::string& record = "",
                       std::function<void(const std::string& error)> failed = nullptr);
    /// A page of the ranking, from `start`, at most `maxCount` rows. Not signed in to the service, or a
    /// service error: only logged, `done` is never called.
    void getLeaderboard(const std::string& statistic, bool friendsOnly, int maxCount,
                        std::function<void(const std::vector<LeaderboardRow>&)> done, int start);
    /// The player's own row of the whole ranking (position and rank), for "you are #N" beside pages that do
    /// not reach it; `done` gets nothing when the player has no value there. Errors are only logged.
    void getPlayerRow(const std::string& statistic, std::function<void(const std::optional<LeaderboardRow>&)> done);
    /// A start for a new game on `statistic` in `mode`, from the service. `done` gets nothing (at once when not
    /// logged in to the service; the error logged otherwise) when there is none: the game is then played
    /// from the run's own random source, and its score is posted unverified.
    void startGame(const std::string& statistic, int mode, std::function<void(const std::optional<IssuedStart>&)> done);
    /// The day's challenge (its day, board and mode), and the player's start of it (the same one however often
    /// it is asked for that day). Nothing, as for startGame, when the service cannot give it.
    void getDaily(std::function<void(const std::optional<DailyInfo>&)> done);
    void getDailyStart(std::function<void(const std::optional<IssuedStart>&)> done);
    /// `done` gets a result whose "name" is the user's name; errors are logged. The id comes from another
    /// player (the display name of their row), so it is looked up only when it is an account id
    /// (isAccountId): anything else is logged and never asked, and `done` is not called.
    void getUserName(const std::string& userId, std::function<void(const nlohmann::json&)> done);
    /// The same for the user's square picture at that size.
    void getUserPicture(const std::string& userId, int width, int height, std::function<void(const Picture&)> done);
    /// How a share ended, for a screen that tells the player.
    enum class ShareOutcome { NotLoggedIn, Shared, Cancelled, Failed };
    /// Opens the network's share of shareContent when logged in to it; otherwise only logs. `done`, when
    /// given, hears how it ended (at once when not logged in).
    void share(std::function<void(ShareOutcome)> done = nullptr);
    /// The same with words of the caller's (a daily result: the day and the score).
    void share(const ShareLink& content, std::function<void(ShareOutcome)> done);

    /// What an account id of the network can be: 1 to 64 letters, digits, '_', '-' or '.', not "." or "..",
    /// and not one of the graph's own words ("me"). Another player's id reaches a graph path only when it
    /// is one, so it can never name a different edge, query or the viewer.
    static bool isAccountId(const std::string& id);

private:
    void afterSocialLogin(const std::string& userId);
    /// True while the login that `generation` belongs to is still the current one.
    bool current(unsigned generation) const { return generation == generation_; }

    engine::World& world_;
    SocialNetwork& social_;
    LeaderboardService& service_;
    bool socialLoggedIn_ = false;
    bool serviceLoggedIn_ = false;
    bool loggingOn_ = false;
    std::string playerName_;
    std::optional<Picture> playerPicture_;
    std::string socialUserId_;
    std::string ticket_;
    unsigned generation_ = 0;
};

}  // namespace platform
