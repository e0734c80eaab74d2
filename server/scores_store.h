#pragma once
// The service's PostgreSQL store. It holds everything a request needs, sessions and the rate limits'
// shared counts included (each copy adds its own in batches, request_counts.h), so copies of the service
// behind one address serve any request alike. SQL only with bound
// parameters. The schema is the service's own: made and migrated at start, recorded in schema_version.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace scores {

struct Row {
    int64_t position = 0;   ///< counted from 0 in ranking order; every row has its own
    int64_t rank = 0;       ///< counted from 0: the rows with a better value; equal values share it
    std::string userId;
    std::string displayName;
    int64_t value = 0;
    bool verified = false;  ///< the service replayed the game this value came from
    int64_t reachedAt = 0;  ///< when the player first reached this value (ties go to the earlier)
    int64_t key = 0;        ///< the row's place in its board's order (see PageMark)
};

/// Where a keyset page goes on from: the last row shown, its place and its rank.
struct PageMark {
    int64_t key = 0;  ///< the row's place in the board's order: lower is better (the value, negated on a
                      ///< board where higher is better)
    int64_t reachedAt = 0, position = 0, rank = 0;
    std::string userId;
};

/// A page of a board and where the next one starts (none after the last row).
struct Page {
    std::vector<Row> rows;
    std::optional<PageMark> next;
};

/// A session to check in the statement of a read, which saves the request a round trip to the database.
struct SessionCheck {
    std::string tokenHash;
    int64_t now = 0;
    std::optional<std::string> user;  ///< filled in: the live session's player, or none
};

/// A board the service knows. Scores rank best first: highest for "descending", lowest for "ascending".
struct Board {
    std::string name;
    bool ascending = false;
    std::string resetPeriod = "never";
    bool verifiedOnly = false;  ///< only verified posts count on it
};

/// What a post left stored: the player's best and its mark, and whether this post changed it.
struct Stored {
    int64_t value = 0;
    bool verified = false;
    bool changed = false;
};

/// A start the service issued for one new game of a player's, as stored.
struct IssuedGame {
    std::string gameId;
    std::string userId;  ///< who it was issued to: only their post can count it
    std::string board;
    int mode = 0;
    uint64_t seed = 0;
    std::string daily;   ///< the day of a day's start (YYYY-MM-DD), empty otherwise
    int64_t expiresAt = 0;
    bool spent = false;  ///< a verified score has counted it already
};

/// A day's challenge: one seed and mode for every player, drawn when the day's row was first made.
struct Day {
    std::string day;  ///< YYYY-MM-DD, UTC
    uint64_t seed = 0;
    int mode = 0;
};

/// A post meant to count a start that another post counted first.
struct StartSpent : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Requests of one key counted by a copy and not yet in the shared table, or a key's totals there: in the
/// fixed window starting at `windowStart`, and in the one before it.
struct RequestBatch {
    std::string key;
    int64_t windowStart = 0;
    int64_t current = 0, previous = 0;
};

/// The database cannot be reached or answered with an error the request cannot help.
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The database refused what a request gave it (a value it cannot hold, text it cannot take): the
/// request's fault, answered 400, never taken for an outage.
struct StoreRejected : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A name another player holds already (or one that looks the same).
struct NameTaken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
public:
    explicit Store(std::string connString);
    ~Store();

    /// Brings the schema to the latest version (one transaction per step, under an advisory lock so copies
    /// starting together migrate once). Returns the version reached. `upTo` stops earlier (the upgrade
    /// tests make a database as an older service left it).
    int migrate(int upTo = -1);
    int schemaVersion();
    static int latestVersion();

    /// Makes the player on first login and stores a session (by the token's hash) until `expiresAt`. The
    /// player keeps at most `maxSessions` live ones (the oldest go); a few expired sessions of anyone are
    /// swept on the way, so the table never grows with logins nobody ends.
    void openSession(const std::string& userId, const std::string& tokenHash, int64_t expiresAt, int64_t now,
                     int maxSessions = 5);
    /// Ends the session with this hash; false when there was none.
    bool closeSession(const std::string& tokenHash);
    /// The player a live session belongs to.
    std::optional<std::string> sessionUser(const std::string& tokenHash, int64_t now);
    /// Counts one request for each key (a player, a client address) and answers, per key, the requests of
    /// the last `windowSeconds` as a sliding window estimates them: this window's count and the last
    /// window's, weighted by how much of it still lies within the last `windowSeconds`. One statement for
    /// all keys, on an unlogged table: a counter is worth no fsync, and after a crash it starts from 0.
    std::vector<double> countRequests(const std::vector<std::string>& keys, int64_t now, int64_t windowSeconds);
    /// Adds counts a copy kept in memory to the shared table, in one statement, and answers each key's
    /// totals there now (every copy's).
    std::vector<RequestBatch> addRequests(const std::vector<RequestBatch>& counts, int64_t windowSeconds);

    /// `skeleton` is what look-alike names share; a name whose skeleton another player's has is NameTaken.
    void setDisplayName(const std::string& userId, const std::string& name, const std::string& skeleton = "");
    std::optional<Board> board(const std::string& name);
    /// Stores a start issued for a new game; sweeps a few expired starts of anyone on the way, so the table
    /// holds only starts that can still count.
    void issueGame(const IssuedGame& game, int64_t now);
    std::optional<IssuedGame> issuedGame(const std::string& gameId);
    /// The day's row: made with `seed` and `mode`, and its verified-only board `board`, when it is the first
    /// ask of the day; as it was made otherwise (copies asking at once agree on one).
    Day day(const std::string& day, const std::string& board, uint64_t seed, int mode);
    /// The player's start of the day: made with `newGameId` at the first ask, the same one at every later ask.
    IssuedGame dailyGame(const std::string& userId, const Day& day, const std::string& board,
                         const std::string& newGameId, int64_t expiresAt, int64_t now);

    /// Keeps the player's best: a better value replaces the stored one (with its mark, and the time it was
    /// reached), an equal one verified adds the mark, anything else is left as it is. On a board of verified
    /// scores only, an unverified post changes nothing. Nothing for an unknown board.
    /// `spendGame`: the start a verified value counts, marked spent in the same transaction; StartSpent
    /// (and nothing stored) when it is spent already.
    std::optional<Stored> setStatistic(const std::string& userId, const std::string& statistic, int64_t value,
                                       bool verified = false, int64_t now = 0, const std::string& spendGame = "");
    /// Best first; equal values by who reached the value first, then by user id (a friends page is
    /// amongAfter).
    std::vector<Row> page(const std::string& statistic, int64_t start, int64_t maxRows);
    /// The rows after `after` (from the top when empty), and the mark to go on from.
    /// With `session`, the session is checked in the same statement; nothing is read when it is not live.
    Page pageAfter(const std::string& statistic, const std::optional<PageMark>& after, int64_t maxRows,
                   SessionCheck* session = nullptr);
    /// A page of only the players `among`, ranked among themselves: from `start`, or after `after` when
    /// set, and the mark to go on from (none after their last row).
    Page amongAfter(const std::string& statistic, const std::vector<std::string>& among,
                    const std::optional<PageMark>& after, int64_t start, int64_t maxRows);
    /// The player's own row with its position and rank; nothing when they have no value on the board.
    std::optional<Row> playerRow(const std::string& statistic, const std::string& userId);
    /// The row of the session's player, the session checked in the same statement (`session.user` says
    /// whose, or that it is not live).
    std::optional<Row> sessionRow(const std::string& statistic, SessionCheck& session);
    /// Up to `above` rows before the player's and `below` after it, the player's own in between.
    std::vector<Row> around(const std::string& statistic, const std::string& userId, int64_t above, int64_t below);
    std::optional<std::string> displayName(const std::string& userId);
    /// Adds the changes posts recorded for the ranks to the counts they are summed from (ranks are exact
    /// either way; unfolded changes only make a rank read more rows). The bands it wrote.
    int64_t foldRankChanges();

    /// The plan PostgreSQL picks for a global page (for the index checks).
    std::string explainPage(const std::string& statistic, int64_t start, int64_t maxRows);
    /// What reading a player's own row does, run and timed (EXPLAIN ANALYZE as JSON), for the rank checks.
    std::string explainOwnRow(const std::string& statistic, const std::string& userId);

private:
    struct Connection;
    class Lease;
    std::unique_ptr<Connection> take();
    void give(std::unique_ptr<Connection> c);

    std::string conn_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace scores
