#include "platform/leaderboard_service.h"

#include <sqlite3.h>

#include <future>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/threads.h"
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

std::string newTicket() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 40; ++i) t += hex[rd() % 16];
    return t;
}

}  // namespace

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
              {})) {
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
           " (SELECT count(*) FROM statistics o WHERE o.name = s.name AND o.value > s.value)"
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
    if (settings_.sliceChecks && settings_.slicedVerifier && !record.empty()) {
        // Replayed a slice per frame from pump(); the answer, once due, waits for the verdict.
        auto check = std::make_shared<Check>();
        check->check = settings_.slicedVerifier(record, value);
        checks_.push_back(check);
        later(settings_.answerFrames, [this, ticket, statistic, value, check, done] {
            const std::string player = playerOf(ticket);
            if (!player.empty() && !check->verdict) return false;
            const std::string error = player.empty() ? "not logged in to the service" : store(player, statistic, value, *check->verdict);
            if (done) done(error);
            return true;
        });
        return;
    }
    // A record is replayed aside from the frame loop from now on (tens of milliseconds for a long game, too
    // long for one frame), and its verdict taken when the answer is due; a post without one is decided then.
    auto check = [verifier = settings_.verifier, record, value] {
        return verifier ? verifier(record, value) : RecordVerdict{false, "this service cannot replay records"};
    };
    std::shared_future<RecordVerdict> verdictLater =
        record.empty() ? std::async(std::launch::deferred, check).share() : engine::startAside(check);
    later(settings_.answerFrames, [this, ticket, statistic, value, verdictLater, done] {
        const std::string player = playerOf(ticket);
        const std::string error = player.empty() ? "not logged in to the service" : store(player, statistic, value, verdictLater.get());
        if (done) done(error);
        return true;
    });
}

std::string EmbeddedLeaderboardService::store(const std::string& player, const std::string& statistic, int value,
                                              const RecordVerdict& verdict) {
    if (!verdict.verified && settings_.requireVerified) return kNotVerified + verdict.why;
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
                           sqlite3_column_int(st, 2) != 0, sqlite3_column_int(st, 4)};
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

}  // namespace platform
