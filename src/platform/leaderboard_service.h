#pragma once
// The online leaderboard service, as the leaderboard client talks to it: log in with the social network's
// access token, set the player's display name, set a statistic, fetch a page of a statistic's ranking
// (everyone, or the player and the player's friends). Every answer comes through a callback on the
// frame-loop thread, on a later frame. Two implementations sit behind it: the embedded service
// below (the default) and the client of our score server (network_leaderboard_service.h).
//
// A session ticket is what the service hands out at login and the only way to name a player in a change:
// a player changes only their own row. Tickets are secrets and are never logged.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_queue.h"
#include "platform/record_verdict.h"

struct sqlite3;

namespace engine {
class Log;
}

namespace platform {

class SocialDirectory;

/// One row of a ranking: position counted from 0, the display name, the statistic's value, and whether the
/// service replayed the game that value came from (the row's current value: a later post decides it anew).
struct LeaderboardRow {
    int position = 0;
    std::string displayName;
    int value = 0;
    bool verified = false;
};

/// Whether a posted value came from the game in `record` (record_verdict.h). The check replays the game,
/// which the game's code above this layer does: whoever wires the services hands one in.
using RecordVerifier = std::function<RecordVerdict(const std::string& record, int value)>;

/// How a service that ranks only verified scores words its refusal: this, then the reason. The client shows
/// such a refusal to the player.
inline constexpr const char* kNotVerified = "Score not verified: ";

class LeaderboardService {
public:
    using Done = std::function<void(const std::string& error)>;
    virtual ~LeaderboardService() = default;
    /// `done(error, ticket)`: the ticket on success, an error text otherwise.
    virtual void loginWithSocialToken(const std::string& titleId, const std::string& accessToken,
                                      std::function<void(const std::string& error, const std::string& ticket)> done) = 0;
    virtual void updateDisplayName(const std::string& ticket, const std::string& name, Done done) = 0;
    /// Sets the player's value; `record`, when not empty, is the record of the game the value came from, for
    /// the service to verify it.
    virtual void updateStatistic(const std::string& ticket, const std::string& statistic, int value,
                                 const std::string& record, Done done) = 0;
    void updateStatistic(const std::string& ticket, const std::string& statistic, int value, Done done) {
        updateStatistic(ticket, statistic, value, "", std::move(done));
    }
    /// Rows from `start` on, at most `maxCount`, best first. Friends only: the player and the player's
    /// friends ranked among themselves, so position 0 is the best of them.
    virtual void leaderboard(const std::string& ticket, const std::string& statistic, bool friendsOnly, int start,
                             int maxCount,
                             std::function<void(const std::string& error, const std::vector<LeaderboardRow>& rows)> done) = 0;
};

/// The service embedded in the game: a SQLite database ("leaderboard.sqlite" beside the store, shared by
/// every store in the folder, so two runs with two stores share one leaderboard), answering after a set
/// number of frames. It trusts the social network's directory for whose token it is and who is whose
/// friend, as a real service asks the network's servers. SQL only with bound parameters.
class EmbeddedLeaderboardService : public LeaderboardService {
public:
    struct Settings {
        bool loginSucceeds = true;  ///< false: every login is refused (a service that is down)
        int answerFrames = 10;
        /// Replays a posted record; without one no post is verified.
        RecordVerifier verifier;
        /// Refuse (and leave unranked) a post whose value is not verified.
        bool requireVerified = false;
    };
    /// `dbFile` empty: an in-memory database for this run. The file is opened on the first request.
    EmbeddedLeaderboardService(engine::Log& log, FrameQueue::Clock frameNow, SocialDirectory& directory,
                               const std::string& dbFile);
    ~EmbeddedLeaderboardService() override;

    Settings& settings() { return settings_; }
    void pump() { queue_.pump(); }

    void loginWithSocialToken(const std::string& titleId, const std::string& accessToken,
                              std::function<void(const std::string&, const std::string&)> done) override;
    void updateDisplayName(const std::string& ticket, const std::string& name, Done done) override;
    using LeaderboardService::updateStatistic;
    void updateStatistic(const std::string& ticket, const std::string& statistic, int value, const std::string& record,
                         Done done) override;
    void leaderboard(const std::string& ticket, const std::string& statistic, bool friendsOnly, int start, int maxCount,
                     std::function<void(const std::string&, const std::vector<LeaderboardRow>&)> done) override;

private:
    /// Runs `sql` with the texts bound in order, then the integers.
    bool exec(const std::string& sql, const std::vector<std::string>& texts, const std::vector<int>& ints = {});
    std::string playerOf(const std::string& ticket) const;
    /// The database, opened (and its tables made) on first use; false when that failed (logged once).
    bool open();

    engine::Log& log_;
    FrameQueue queue_;
    SocialDirectory& directory_;
    Settings settings_;
    std::string file_;
    sqlite3* db_ = nullptr;
    bool triedOpen_ = false;
    std::map<std::string, std::string> sessions_;  // ticket -> social account id
};

}  // namespace platform
