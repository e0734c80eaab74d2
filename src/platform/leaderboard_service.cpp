#include "platform/leaderboard_service.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/threads.h"
#include "platform/daily_day.h"
#include "platform/social_network.h"

namespace platform {

namespace {

/// Each step takes the file from the version before it to its own number. Steps are never edited once
/// shipped: a change is a new step.
const std::vector<std::vector<const char*>>& migrations() {
    static const std::vector<std::vector<const char*>> steps{
        // 1: the page order (best first, then who reached it first, then the account), so a page is read
        // off the index instead of sorting every player of the statistic, and a rank is a range count.
        {"CREATE INDEX IF NOT EXISTS statistics_page ON statistics (name, value DESC, reached, account)"},
        // 2: the counter a new best takes is one past the highest so far, over every statistic: with this
        // index that is the index's last entry, instead of a pass over every player's every best.
        {"CREATE INDEX IF NOT EXISTS statistics_reached ON statistics (reached)"},
    };
    return steps;
}

std::string randomHex(int digits) {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < digits; ++i) t += hex[rd() % 16];
    return t;
}

std::string newTicket() { return randomHex(40); }

const char* kCannotReplay = "this service cannot replay records";

}  // namespace

// With no file name the database lives in memory, belongs to this connection alone and is gone
// when it closes.
EmbeddedLeaderboardService::EmbeddedLeaderboardService(engine::Log& log, FrameQueue::Clock frameNow,
                                                       SocialDirectory& directory, const std::string& dbFile)
    : log_(log), queue_(std::move(frameNow)), directory_(directory), file_(dbFile.empty() ? ":memory:" : dbFile) {}

bool EmbeddedLeaderboardService::open() {
    if (db_) return true;
    if (triedOpen_) return false;
    // Opened on the first request, so a guest's run leaves no database beside the store.
    triedOpen_ = true;
    if (sqlite3_open(file_.c_str(), &db_) != SQLITE_OK) {
        log_.error("leaderboard service: cannot open " + file_ + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // Two runs beside each other share the file; a writer waits a moment for the other instead of failing.
    sqlite3_busy_timeout(db_, 2000);
    if (!exec("CREATE TABLE IF NOT EXISTS players (account TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '')", {}) ||
        !exec("CREATE TABLE IF NOT EXISTS statistics (account TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL,"
              " verified INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (account, name))",
              {}) ||
        // The days of the daily challenge (drawn when first asked for, so nobody knows one before it comes)
        // and every start handed out. A player has one start a day: the unique index makes a second ask,
        // even from another run on the same file at the same moment, find the first.
        !exec("CREATE TABLE IF NOT EXISTS days (day TEXT PRIMARY KEY, statistic TEXT NOT NULL, mode INTEGER NOT NULL,"
              " seed TEXT NOT NULL)",
              {}) ||
        !exec("CREATE TABLE IF NOT EXISTS issued (game_id TEXT PRIMARY KEY, account TEXT NOT NULL, statistic TEXT NOT NULL,"
              " mode INTEGER NOT NULL, seed TEXT NOT NULL, day TEXT NOT NULL DEFAULT '', expires INTEGER NOT NULL,"
              " spent INTEGER NOT NULL DEFAULT 0)",
              {}) ||
        !exec("CREATE UNIQUE INDEX IF NOT EXISTS issued_daily ON issued (account, day) WHERE day <> ''", {})) {
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    // Files from before the verified mark, or before ties went to who reached a value first, get the column.
    // `reached` orders the posts that set a best: a counter, not a clock, so a scripted run ranks the same
    // every time.
    if (!addColumn("verified", "INTEGER NOT NULL DEFAULT 0") || !addColumn("reached", "INTEGER NOT NULL DEFAULT 0") ||
        !migrate()) {
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

bool EmbeddedLeaderboardService::addColumn(const std::string& column, const std::string& definition) {
    auto has = [&] {
        sqlite3_stmt* probe = nullptr;
        const bool found =
            sqlite3_prepare_v2(db_, ("SELECT " + column + " FROM statistics LIMIT 0").c_str(), -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        return found;
    };
    if (has()) return true;
    sqlite3_exec(db_, ("ALTER TABLE statistics ADD COLUMN " + column + " " + definition).c_str(), nullptr, nullptr, nullptr);
    if (has()) return true;
    log_.error("leaderboard service: cannot add the column " + column + ": " + sqlite3_errmsg(db_));
    return false;
}

namespace {
std::string pageFrom(bool friendsOnly) {
    // A friends page looks its members up one by one (CROSS JOIN keeps the list outermost) and sorts the
    // few it finds: walking the page index instead would pass every player of the board.
    if (friendsOnly)
        return " FROM (SELECT DISTINCT value FROM json_each(?2)) m CROSS JOIN statistics s ON s.account = m.value"
               " JOIN players p ON p.account = s.account WHERE s.name = ?1";
    return " FROM statistics s JOIN players p ON p.account = s.account WHERE s.name = ?1";
}
}  // namespace

std::string EmbeddedLeaderboardService::pageSql(bool friendsOnly) {
    return "SELECT p.display_name, s.value, s.verified" + pageFrom(friendsOnly) +
           " ORDER BY s.value DESC, s.reached ASC, s.account ASC LIMIT ?3 OFFSET ?4";
}

std::string EmbeddedLeaderboardService::rankSql(bool friendsOnly) {
    return "SELECT count(*)" + pageFrom(friendsOnly) + " AND s.value > ?3";
}

const char* EmbeddedLeaderboardService::playerRowSql() {
    return "SELECT p.display_name, s.value, s.verified,"
           " (SELECT count(*) FROM statistics o WHERE o.name = s.name AND (o.value > s.value OR (o.value = s.value"
           " AND (o.reached < s.reached OR (o.reached = s.reached AND o.account < s.account))))),"
           " (SELECT count(*) FROM statistics o WHERE o.name = s.name AND o.value > s.value),"
           " (SELECT count(*) FROM statistics o WHERE o.name = s.name)"
           " FROM statistics s JOIN players p ON p.account = s.account WHERE s.name = ?1 AND s.account = ?2";
}

const char* EmbeddedLeaderboardService::storeSql() {
    return "INSERT INTO statistics (account, name, value, verified, reached)"
           " VALUES (?1, ?2, ?3, ?4, (SELECT coalesce(max(reached), 0) + 1 FROM statistics))"
           " ON CONFLICT (account, name) DO UPDATE SET value = excluded.value, verified = excluded.verified,"
           " reached = CASE WHEN excluded.value = statistics.value THEN statistics.reached ELSE excluded.reached END"
           " WHERE excluded.value > statistics.value OR"
           " (excluded.value = statistics.value AND excluded.verified > statistics.verified)";
}

int EmbeddedLeaderboardService::schemaVersion() { return int(migrations().size()); }

bool EmbeddedLeaderboardService::migrate() {
    auto version = [this] {
        sqlite3_stmt* st = nullptr;
        int v = -1;
        if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return v;
    };
    if (version() >= schemaVersion()) return true;
    auto run = [this](const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
        log_.error("leaderboard service: cannot migrate " + file_ + ": " + (message ? message : sqlite3_errmsg(db_)));
        sqlite3_free(message);
        return false;
    };
    // IMMEDIATE takes the write lock first, so of two runs opening an old file together one migrates and the
    // other finds the version already reached.
    if (!run("BEGIN IMMEDIATE")) return false;
    int at = version();
    bool ok = at >= 0;
    for (; ok && at < schemaVersion(); ++at)
        for (const char* sql : migrations()[size_t(at)]) ok = ok && run(sql);
    ok = ok && run("PRAGMA user_version = " + std::to_string(at));
    if (!ok) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return run("COMMIT");
}

EmbeddedLeaderboardService::~EmbeddedLeaderboardService() { sqlite3_close(db_); }

// Runs one statement and drops any row it returns. All texts are bound before all ints, so the SQL
// must place its placeholders in that order: updateStatistic() gets account 1, name 2, value 3 and
// verified 4.
bool EmbeddedLeaderboardService::exec(const std::string& sql, const std::vector<std::string>& texts,
                                      const std::vector<int>& ints) {
    if (!db_ && !open()) return false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        log_.error(std::string("leaderboard service: ") + sqlite3_errmsg(db_));
        return false;
    }
    int i = 1;
    for (const auto& t : texts) sqlite3_bind_text(st, i++, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
    for (const int v : ints) sqlite3_bind_int(st, i++, v);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        log_.error(std::string("leaderboard service: ") + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

// An empty result means an unknown ticket. That is unambiguous because login refuses an empty
// account.
std::string EmbeddedLeaderboardService::playerOf(const std::string& ticket) const {
    auto it = sessions_.find(ticket);
    return it == sessions_.end() ? "" : it->second;
}

void EmbeddedLeaderboardService::loginWithSocialToken(const std::string& titleId, const std::string& accessToken,
                                                      std::function<void(const std::string&, const std::string&)> done) {
    later(settings_.answerFrames, [this, titleId, accessToken, done] {
        std::string error, ticket;
        const auto account = directory_.accountOfToken(accessToken);
        if (titleId.empty())
            error = "no title id";
        else if (!settings_.loginSucceeds)
            error = "the service refused the login";
        else if (!account || account->empty())
            error = "the social network token is not valid";
        else if (!exec("INSERT OR IGNORE INTO players (account) VALUES (?)", {*account}))
            error = "the service could not store the player";
        else {
            ticket = newTicket();
            sessions_[ticket] = *account;
        }
        if (done) done(error, ticket);
        return true;
    });
}

void EmbeddedLeaderboardService::updateDisplayName(const std::string& ticket, const std::string& name, Done done) {
    later(settings_.answerFrames, [this, ticket, name, done] {
        const std::string player = playerOf(ticket);
        std::string error;
        if (player.empty())
            error = "not logged in to the service";
        else if (!exec("UPDATE players SET display_name = ? WHERE account = ?", {name, player}))
            error = "the service could not store the name";
        if (done) done(error);
        return true;
    });
}

void EmbeddedLeaderboardService::updateStatistic(const std::string& ticket, const std::string& statistic, int value,
                                                 const std::string& record, Done done) {
    // A game begun from a start this service issued is checked against that start; a day's board takes
    // nothing else. The start is looked up now, so the replay can begin at once.
    const std::string poster = playerOf(ticket);
    const std::optional<std::string> gameId =
        !record.empty() && settings_.gameIdOf ? settings_.gameIdOf(record) : std::nullopt;
    const bool issuedPost = gameId.has_value() || isDailyBoard(statistic);
    IssuedStart start;
    std::string refused;
    if (issuedPost && !poster.empty()) {
        if (record.empty()) refused = "this score comes with no game record";
        else if (!gameId) refused = "this game was not started here";
        else refused = startOfPost(poster, statistic, *gameId, start);
    }
    const std::string spends = issuedPost && refused.empty() && gameId ? *gameId : "";
    const bool replays = !record.empty() && refused.empty();
    const bool sliced = issuedPost ? bool(settings_.slicedIssuedVerifier) : bool(settings_.slicedVerifier);
    if (settings_.sliceChecks && replays && sliced) {
        // Replayed a slice per frame from pump(); the answer, once due, waits for the verdict.
        auto check = std::make_shared<Check>();
        check->check = issuedPost ? settings_.slicedIssuedVerifier(record, value, start) : settings_.slicedVerifier(record, value);
        checks_.push_back(check);
        later(settings_.answerFrames, [this, ticket, statistic, value, check, spends, done] {
            const std::string player = playerOf(ticket);
            if (!player.empty() && !check->verdict) return false;
            const std::string error =
                player.empty() ? "not logged in to the service" : store(player, statistic, value, *check->verdict, spends);
            if (done) done(error);
            return true;
        });
        return;
    }
    // A record is replayed aside from the frame loop from now on (tens of milliseconds for a long game, too
    // long for one frame), and its verdict taken when the answer is due; a post without one is decided then.
    auto check = [verifier = settings_.verifier, issuedVerifier = settings_.issuedVerifier, record, value, start,
                  issuedPost, refused] {
        if (!refused.empty()) return RecordVerdict{false, refused};
        if (issuedPost) return issuedVerifier ? issuedVerifier(record, value, start) : RecordVerdict{false, kCannotReplay};
        return verifier ? verifier(record, value) : RecordVerdict{false, kCannotReplay};
    };
    std::shared_future<RecordVerdict> verdictLater =
        !replays ? std::async(std::launch::deferred, check).share() : engine::startAside(check);
    later(settings_.answerFrames, [this, ticket, statistic, value, verdictLater, spends, done] {
        const std::string player = playerOf(ticket);
        const std::string error =
            player.empty() ? "not logged in to the service" : store(player, statistic, value, verdictLater.get(), spends);
        if (done) done(error);
        return true;
    });
}

std::string EmbeddedLeaderboardService::store(const std::string& player, const std::string& statistic, int value,
                                              const RecordVerdict& checked, const std::string& spends) {
    RecordVerdict verdict = checked;
    // A verified game uses its start up; of two posts of one game, only the first to land counts.
    if (verdict.verified && !spends.empty()) {
        if (!exec("UPDATE issued SET spent = 1 WHERE game_id = ? AND spent = 0", {spends}))
            return "the service could not store the statistic";
        if (sqlite3_changes(db_) == 0) verdict = {false, "this game was already counted"};
    }
    if (!verdict.verified && (settings_.requireVerified || isDailyBoard(statistic))) return kNotVerified + verdict.why;
    // The player's best is kept, as the score server keeps it: a better value replaces it (with its mark
    // and its place among equals), an equal one that is verified adds the mark, a lower one changes nothing.
    if (!exec(storeSql(), {player, statistic}, {value, verdict.verified ? 1 : 0}))
        return "the service could not store the statistic";
    return "";
}

void EmbeddedLeaderboardService::later(int frames, std::function<bool()> answer) {
    if (!settings_.sliceChecks) {
        queue_.after(frames, [answer = std::move(answer)] { answer(); });
        return;
    }
    queue_.after(frames, [this, answer = std::move(answer)] { held_.push_back(answer); });
}

void EmbeddedLeaderboardService::pump() {
    queue_.pump();
    // One check a frame gets the frame's slice; the oldest first, as its answer is the first to wait for it.
    while (!checks_.empty() && checks_.front()->verdict) checks_.pop_front();
    if (!checks_.empty()) {
        Check& c = *checks_.front();
        c.verdict = c.check ? c.check->advance(settings_.checkStepsPerFrame)
                            : RecordVerdict{false, "this service cannot replay records"};
        if (c.verdict) {
            c.check.reset();
            checks_.pop_front();
        }
    }
    while (!held_.empty()) {
        const std::function<bool()> answer = held_.front();
        if (!answer()) break;
        held_.pop_front();
    }
}

void EmbeddedLeaderboardService::leaderboard(
    const std::string& ticket, const std::string& statistic, bool friendsOnly, int start, int maxCount,
    std::function<void(const std::string&, const std::vector<LeaderboardRow>&)> done) {
    later(settings_.answerFrames, [this, ticket, statistic, friendsOnly, start, maxCount, done] {
        const std::string player = playerOf(ticket);
        std::vector<LeaderboardRow> rows;
        std::string error;
        if (player.empty()) error = "not logged in to the service";
        if (error.empty() && !open()) error = "the service is not available";
        if (error.empty()) {
            // Best first; equal values by who reached them first, then in account order, so a ranking reads
            // the same on every run. Ranks are counted over the whole set, before the page is cut from it.
            // The page is read in the order of the statistics_page index, nothing sorted; a rank is the
            // number of better values in the set, which in that order is the position of the first row of
            // a value: only a page's first row needs counting, and a first page's is 0.
            std::string list;
            if (friendsOnly) {
                std::vector<std::string> members = directory_.friendsOf(player);
                members.push_back(player);
                list = nlohmann::json(members).dump();
            }
            const int first = start < 0 ? 0 : start;
            std::vector<int> values;
            std::vector<bool> marks;
            std::vector<std::string> names;
            auto query = [&](const std::string& sql, auto&& bind, auto&& row) {
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
                    error = sqlite3_errmsg(db_);
                    return;
                }
                sqlite3_bind_text(st, 1, statistic.c_str(), int(statistic.size()), SQLITE_TRANSIENT);
                if (friendsOnly) sqlite3_bind_text(st, 2, list.c_str(), int(list.size()), SQLITE_TRANSIENT);
                bind(st);
                int rc;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
                if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
                sqlite3_finalize(st);
            };
            // One read transaction for the page and its first rank, so a post landing between the two from
            // another run cannot shift one against the other.
            sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
            query(
                pageSql(friendsOnly),
                [&](sqlite3_stmt* st) {
                    sqlite3_bind_int(st, 3, maxCount < 0 ? 0 : maxCount);
                    sqlite3_bind_int(st, 4, first);
                },
                [&](sqlite3_stmt* st) {
                    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                    names.push_back(name ? name : "");
                    values.push_back(sqlite3_column_int(st, 1));
                    marks.push_back(sqlite3_column_int(st, 2) != 0);
                });
            int rank = 0;
            if (error.empty() && !values.empty() && first > 0)
                query(
                    rankSql(friendsOnly), [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, values[0]); },
                    [&](sqlite3_stmt* st) { rank = sqlite3_column_int(st, 0); });
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            for (size_t i = 0; error.empty() && i < values.size(); ++i) {
                const int position = first + int(i);
                if (i > 0 && values[i] != values[i - 1]) rank = position;
                rows.push_back({position, names[i], values[i], marks[i], rank});
            }
        }
        if (!error.empty()) rows.clear();
        if (done) done(error, rows);
        return true;
    });
}

void EmbeddedLeaderboardService::playerRow(const std::string& ticket, const std::string& statistic,
                                           std::function<void(const std::string&, bool, const LeaderboardRow&)> done) {
    later(settings_.answerFrames, [this, ticket, statistic, done] {
        const std::string player = playerOf(ticket);
        std::string error;
        LeaderboardRow row;
        bool found = false;
        if (player.empty()) error = "not logged in to the service";
        if (error.empty() && !open()) error = "the service is not available";
        if (error.empty()) {
            // The rows before the player's in the page order give the position; the better values the rank.
            sqlite3_stmt* st = nullptr;
            const char* sql = playerRowSql();
            if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
                error = sqlite3_errmsg(db_);
            } else {
                sqlite3_bind_text(st, 1, statistic.c_str(), int(statistic.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, player.c_str(), int(player.size()), SQLITE_TRANSIENT);
                const int rc = sqlite3_step(st);
                if (rc == SQLITE_ROW) {
                    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                    row = {sqlite3_column_int(st, 3), name ? name : "", sqlite3_column_int(st, 1),
                           sqlite3_column_int(st, 2) != 0, sqlite3_column_int(st, 4), sqlite3_column_int(st, 5)};
                    found = true;
                } else if (rc != SQLITE_DONE) {
                    error = sqlite3_errmsg(db_);
                }
                sqlite3_finalize(st);
            }
        }
        if (done) done(error, found && error.empty(), row);
        return true;
    });
}

int64_t EmbeddedLeaderboardService::now() const {
    if (settings_.now) return settings_.now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

uint64_t EmbeddedLeaderboardService::draw() const {
    if (settings_.drawSeed) return settings_.drawSeed();
    std::random_device rd;
    return (uint64_t(rd()) << 32) ^ uint64_t(rd());
}

namespace {

/// Runs one statement with its parameters bound in order (texts, then 64-bit integers) and hands each row to
/// `row`; false on an error.
bool query(sqlite3* db, const char* sql, const std::vector<std::string>& texts, const std::vector<int64_t>& ints,
           const std::function<void(sqlite3_stmt*)>& row = nullptr) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    int i = 1;
    for (const auto& t : texts) sqlite3_bind_text(st, i++, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
    for (const int64_t v : ints) sqlite3_bind_int64(st, i++, v);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (row) row(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

std::string columnText(sqlite3_stmt* st, int i) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return t ? t : "";
}

uint64_t seedOfText(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

}  // namespace

bool EmbeddedLeaderboardService::dayOf(const std::string& day, DailyInfo& info, uint64_t& seed) {
    if (!open()) return false;
    bool found = false;
    auto read = [&] {
        return query(db_, "SELECT statistic, mode, seed FROM days WHERE day = ?1", {day}, {}, [&](sqlite3_stmt* st) {
            info = {day, columnText(st, 0), sqlite3_column_int(st, 1)};
            seed = seedOfText(columnText(st, 2));
            found = true;
        });
    };
    if (!read()) return false;
    if (found) return true;
    // The day's seed and mode are drawn by whoever asks first; a run beside this one that drew its own at the
    // same moment finds this one's already there, and both read back the one that was kept.
    const uint64_t drawn = draw();
    const int mode = 1 + int(draw() % 3);
    if (!query(db_, "INSERT OR IGNORE INTO days (day, statistic, mode, seed) VALUES (?1, ?2, ?4, ?3)",
               {day, dailyBoardOf(day), std::to_string(drawn)}, {mode}))
        return false;
    return read() && found;
}

std::string EmbeddedLeaderboardService::issue(const std::string& player, const std::string& statistic, int mode,
                                              uint64_t seed, const std::string& day, int64_t expires, IssuedStart& start) {
    start = {randomHex(32), seed, statistic, mode, day};
    if (!query(db_, "INSERT INTO issued (game_id, account, statistic, mode, seed, day, expires) VALUES (?1, ?2, ?3, ?6, ?4, ?5, ?7)",
               {start.gameId, player, statistic, std::to_string(seed), day}, {mode, expires}))
        return "the service could not store the start";
    return "";
}

std::string EmbeddedLeaderboardService::startOfPost(const std::string& player, const std::string& statistic,
                                                    const std::string& gameId, IssuedStart& start) {
    if (!open()) return "the service is not available";
    std::string account;
    int64_t expires = 0;
    bool spent = false, found = false;
    query(db_, "SELECT account, statistic, mode, seed, day, expires, spent FROM issued WHERE game_id = ?1", {gameId}, {},
          [&](sqlite3_stmt* st) {
              account = columnText(st, 0);
              start = {gameId, seedOfText(columnText(st, 3)), columnText(st, 1), sqlite3_column_int(st, 2), columnText(st, 4)};
              expires = sqlite3_column_int64(st, 5);
              spent = sqlite3_column_int(st, 6) != 0;
              found = true;
          });
    // Another player's start reads as no start at all: nobody learns which ids exist.
    if (!found || account != player) return "this game was not started here";
    if (start.board != statistic) return "this game was started for another board or mode";
    if (spent) return "this game was already counted";
    if (now() > expires) return "this game's start has expired";
    return "";
}

void EmbeddedLeaderboardService::startGame(const std::string& ticket, const std::string& statistic, int mode,
                                           std::function<void(const std::string&, const IssuedStart&)> done) {
    later(settings_.answerFrames, [this, ticket, statistic, mode, done] {
        const std::string player = playerOf(ticket);
        std::string error;
        IssuedStart start;
        if (player.empty()) error = "not logged in to the service";
        else if (mode < 1 || mode > 3) error = "no such mode";
        else if (statistic.empty()) error = "no such board";
        else if (isDailyBoard(statistic)) error = "the day's board starts only from the daily challenge";
        else if (!open()) error = "the service is not available";
        else error = issue(player, statistic, mode, draw(), "", now() + settings_.startLifetimeSeconds, start);
        if (done) done(error, error.empty() ? start : IssuedStart{});
        return true;
    });
}

void EmbeddedLeaderboardService::daily(const std::string& /*ticket*/,
                                       std::function<void(const std::string&, const DailyInfo&)> done) {
    // Which day it is and its board are no secret: the day's seed is, and it goes only into a player's start.
    later(settings_.answerFrames, [this, done] {
        DailyInfo info;
        uint64_t seed = 0;
        const bool ok = dayOf(utcDayOf(now()), info, seed);
        if (done) done(ok ? "" : "the service is not available", ok ? info : DailyInfo{});
        return true;
    });
}

void EmbeddedLeaderboardService::dailyStart(const std::string& ticket,
                                            std::function<void(const std::string&, const IssuedStart&)> done) {
    later(settings_.answerFrames, [this, ticket, done] {
        const std::string player = playerOf(ticket);
        std::string error;
        IssuedStart start;
        DailyInfo info;
        uint64_t seed = 0;
        const std::string day = utcDayOf(now());
        if (player.empty()) error = "not logged in to the service";
        else if (!dayOf(day, info, seed)) error = "the service is not available";
        if (error.empty()) {
            // One attempt a day: asked again, the player gets the start handed out first.
            bool found = false;
            query(db_, "SELECT game_id, statistic, mode, seed FROM issued WHERE account = ?1 AND day = ?2", {player, day}, {},
                  [&](sqlite3_stmt* st) {
                      start = {columnText(st, 0), seedOfText(columnText(st, 3)), columnText(st, 1), sqlite3_column_int(st, 2), day};
                      found = true;
                  });
            if (!found) {
                const int64_t expires = *dayStartOf(day) + 86400 + settings_.dailyGraceSeconds;
                error = issue(player, info.board, info.mode, seed, day, expires, start);
                // Another run of this player's issued the day's start in between: that one stands.
                if (!error.empty())
                    query(db_, "SELECT game_id, statistic, mode, seed FROM issued WHERE account = ?1 AND day = ?2", {player, day},
                          {}, [&](sqlite3_stmt* st) {
                              start = {columnText(st, 0), seedOfText(columnText(st, 3)), columnText(st, 1),
                                       sqlite3_column_int(st, 2), day};
                              error.clear();
                          });
            }
        }
        if (done) done(error, error.empty() ? start : IssuedStart{});
        return true;
    });
}

}  // namespace platform
