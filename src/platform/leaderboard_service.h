#pragma once
// The online leaderboard service, as the leaderboard client talks to it: log in with the social network's
// access token, set the player's display name, set a statistic, fetch a page of a statistic's ranking
// (everyone, or the player and the player's friends). Every answer comes through a callback on the
// frame-loop thread, on a later frame. Two implementations sit behind it: the embedded service
// below (the default) and the client of our score server (network_leaderboard_service.h).
//
// A session ticket is what the service hands out at login and the only way to name a player in a change:
// a player changes only their own row. Tickets are secrets and are never logged.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/threads.h"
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
/// `rank` counts from 0 as well but is shared by equal values (two players tied for the top are both 0);
/// equal values are in the order their players reached them.
struct LeaderboardRow {
    int position = 0;
    std::string displayName;
    int value = 0;
    bool verified = false;
    int rank = 0;
    /// The player's own row (playerRow): how many rows the whole ranking holds; 0 when the service does not say.
    int total = 0;
};

/// The day's challenge: its board name, mode and the day (UTC).
struct DailyInfo {
    std::string day;
    std::string board;
    int mode = 0;
};

/// Whether a posted value came from the game in `record` (record_verdict.h). The check replays the game,
/// which the game's code above this layer does: whoever wires the services hands one in.
using RecordVerifier = std::function<RecordVerdict(const std::string& record, int value)>;
/// The same check started to be done in slices (record_verdict.h), for a service that must not spend a
/// whole replay inside one frame.
using SlicedRecordVerifier = std::function<std::unique_ptr<RecordCheck>(const std::string& record, int value)>;
/// Whether a posted value came from the game the service issued `start` for: the record begins as that start
/// began and replays to the value. The service itself checks whose start it is, and whether it is spent or
/// expired, which no replay can know.
using IssuedVerifier =
    std::function<RecordVerdict(const std::string& record, int value, const IssuedStart& start)>;
using SlicedIssuedVerifier =
    std::function<std::unique_ptr<RecordCheck>(const std::string& record, int value, const IssuedStart& start)>;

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
    /// Posts the player's value; the service keeps the player's best (a lower value changes nothing).
    /// `record`, when not empty, is the record of the game the value came from, for the service to verify it.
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
    /// The player's own row of the whole ranking, with its position and rank; `found` false when the player
    /// has no value there (not an error).
    virtual void playerRow(const std::string& ticket, const std::string& statistic,
                           std::function<void(const std::string& error, bool found, const LeaderboardRow& row)> done) = 0;
    /// A start for a new game on `statistic` in `mode`; `done(error, start)`.
    virtual void startGame(const std::string& ticket, const std::string& statistic, int mode,
                           std::function<void(const std::string& error, const IssuedStart& start)> done) = 0;
    /// The day's challenge: its board name, mode and the day (UTC).
    virtual void daily(const std::string& ticket, std::function<void(const std::string& error, const DailyInfo&)> done) = 0;
    /// The day's issued start for this player (the same game id when asked again that day).
    virtual void dailyStart(const std::string& ticket,
                            std::function<void(const std::string& error, const IssuedStart& start)> done) = 0;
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
        /// Replays it a slice at a time; used instead of `verifier` when `sliceChecks` is on.
        SlicedRecordVerifier slicedVerifier;
        /// Where no thread can replay a record aside (engine/threads.h), pump() replays it in slices of at
        /// most `checkStepsPerFrame` frames of the replayed game, so no frame waits for a whole replay; an
        /// answer due meanwhile waits for the checks of the posts asked before it, so answers keep their
        /// order. Off: the verifier runs aside and its verdict is taken when the answer is due.
        bool sliceChecks = !engine::kHaveThreads;
        uint64_t checkStepsPerFrame = 240;
        /// Refuse (and leave unranked) a post whose value is not verified.
        bool requireVerified = false;
        /// Seconds since 1970 (UTC): what day it is and whether a start has expired. Empty: the system's clock.
        std::function<int64_t()> now;
        /// 64 random bits for a seed (a day's, a game's) and a day's mode. Empty: the system's random device.
        std::function<uint64_t()> drawSeed;
        /// The game id a record names, if any: how a post finds the start its game began from.
        std::function<std::optional<std::string>(const std::string& record)> gameIdOf;
        /// Replays a record against the start it names (used instead of `verifier` for such a post), and the
        /// same in slices (with `sliceChecks`).
        IssuedVerifier issuedVerifier;
        SlicedIssuedVerifier slicedIssuedVerifier;
        /// How long a start of an ordinary game stays good for its post: a game may be left and continued.
        int64_t startLifetimeSeconds = 7 * 86400;
        /// How long after its day a day's start may still be posted: a game begun late in the day can end.
        int64_t dailyGraceSeconds = 3600;
    };
    /// `dbFile` empty: an in-memory database for this run. The file is opened on the first request.
    EmbeddedLeaderboardService(engine::Log& log, FrameQueue::Clock frameNow, SocialDirectory& directory,
                               const std::string& dbFile);
    ~EmbeddedLeaderboardService() override;

    Settings& settings() { return settings_; }
    /// Delivers the answers that are due; with sliced checks, first gives the oldest unfinished one its
    /// slice of this frame.
    void pump();

    void loginWithSocialToken(const std::string& titleId, const std::string& accessToken,
                              std::function<void(const std::string&, const std::string&)> done) override;
    void updateDisplayName(const std::string& ticket, const std::string& name, Done done) override;
    using LeaderboardService::updateStatistic;
    void updateStatistic(const std::string& ticket, const std::string& statistic, int value, const std::string& record,
                         Done done) override;
    void leaderboard(const std::string& ticket, const std::string& statistic, bool friendsOnly, int start, int maxCount,
                     std::function<void(const std::string&, const std::vector<LeaderboardRow>&)> done) override;
    void playerRow(const std::string& ticket, const std::string& statistic,
                   std::function<void(const std::string&, bool, const LeaderboardRow&)> done) override;
    void startGame(const std::string& ticket, const std::string& statistic, int mode,
                   std::function<void(const std::string&, const IssuedStart&)> done) override;
    void daily(const std::string& ticket, std::function<void(const std::string&, const DailyInfo&)> done) override;
    void dailyStart(const std::string& ticket, std::function<void(const std::string&, const IssuedStart&)> done) override;

    /// The version migrate() brings a file to.
    static int schemaVersion();
    /// The queries of a page (?1 statistic, ?2 the members as a JSON list when friendsOnly, ?3 count, ?4
    /// offset), of the rank of a page's first row (?3 its value) and of the player's own row (?2 account).
    static std::string pageSql(bool friendsOnly);
    static std::string rankSql(bool friendsOnly);
    static const char* playerRowSql();
    /// The statement that records a score (?1 account, ?2 statistic, ?3 value, ?4 verified).
    static const char* storeSql();

private:
    /// Adds a column files from before it lack (a run beside this one may have added it first).
    bool addColumn(const std::string& column, const std::string& definition);
    /// Brings an opened file's indexes to the latest version (kept in the file's user_version), in one
    /// transaction that a run opening the same file at the same moment waits for.
    bool migrate();
    /// Runs `sql` with the texts bound in order, then the integers.
    bool exec(const std::string& sql, const std::vector<std::string>& texts, const std::vector<int>& ints = {});
    std::string playerOf(const std::string& ticket) const;
    int64_t now() const;
    uint64_t draw() const;
    /// The day's challenge, made (its seed and mode drawn) the first time the day is asked for; false when the
    /// database cannot be used.
    bool dayOf(const std::string& day, DailyInfo& info, uint64_t& seed);
    /// A start stored for `player`; the error, or empty.
    std::string issue(const std::string& player, const std::string& statistic, int mode, uint64_t seed,
                      const std::string& day, int64_t expires, IssuedStart& start);
    /// The start a post's record names, checked for who posts it and where: the reason it cannot count (the
    /// start exists, is the player's, for this board, not spent, not expired), or empty with `start` set.
    std::string startOfPost(const std::string& player, const std::string& statistic, const std::string& gameId,
                            IssuedStart& start);

    /// The database, opened (and its tables made) on first use; false when that failed (logged once).
    bool open();
    /// Stores a post whose verdict is in; the error, or empty.
    std::string store(const std::string& player, const std::string& statistic, int value, const RecordVerdict& verdict,
                      const std::string& spends = "");
    /// `answer` after `frames` frames; with sliced checks it waits in `held_` while an answer before it
    /// (one that returns false: its check is not done) cannot be given yet.
    void later(int frames, std::function<bool()> answer);

    struct Check {
        std::unique_ptr<RecordCheck> check;
        std::optional<RecordVerdict> verdict;
    };
    std::deque<std::shared_ptr<Check>> checks_;  // sliced checks under way, oldest first
    std::deque<std::function<bool()>> held_;     // answers due, in the order they were asked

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
