/*
 * Keeps players, sessions, rate counts and statistics in PostgreSQL. Each public call that reaches
 * the database borrows a connection through a Lease, runs its statements inside inTransaction and
 * hands the connection back when the Lease ends. Failures to connect and SQL errors both surface
 * as StoreUnavailable. The idle list is the only state shared between threads and is guarded by a
 * mutex. The tables come from migrate, so it has to run before the calls that use them.
 */
#include "scores_store.h"

#include <pqxx/pqxx>

#include <nlohmann/json.hpp>

namespace scores {

namespace {

/// Each step takes the schema from the version before it to its own number. Steps are never edited once
/// shipped; a change is a new step.
const std::vector<std::vector<std::string>>& migrations() {
    // The index of a step is the version it starts from: steps[0] takes version 0 to 1, so three
    // steps make version 3 the latest. New steps go at the end, because inserting one earlier
    // would shift the meaning of versions already recorded.
    static const std::vector<std::vector<std::string>> steps = {
        {
            "CREATE TABLE players (user_id TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '')",
            "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES players,"
            " expires_at BIGINT NOT NULL)",
            "CREATE TABLE statistics (user_id TEXT NOT NULL REFERENCES players, name TEXT NOT NULL,"
            " value BIGINT NOT NULL, PRIMARY KEY (user_id, name))",
            // Serves a page (walked in ranking order from the top) and a player's rank (the rows above it).
            "CREATE INDEX statistics_ranking ON statistics (name, value DESC, user_id)",
        },
        {
            "CREATE TABLE rate_windows (user_id TEXT PRIMARY KEY, window_start BIGINT NOT NULL,"
            " requests BIGINT NOT NULL)",
            "CREATE INDEX sessions_by_user ON sessions (user_id, expires_at)",
        },
        {
            // A value the service replayed from its game record; rows from before carry none.
            "ALTER TABLE statistics ADD COLUMN verified BOOLEAN NOT NULL DEFAULT false",
        },
    };
    return steps;
}

}  // namespace

// Defined here so that the header needs no pqxx include.
struct Store::Connection {
    explicit Connection(const std::string& conn) : c(conn) {}
    pqxx::connection c;
};

/// A connection from the pool for one request; a connection that broke is dropped, not returned.
class Store::Lease {
public:
    // Taking a connection may have to open one, so building a Lease can itself throw
    // StoreUnavailable, before any transaction has begun.
    explicit Lease(Store& s) : store_(s), c_(s.take()) {}
    ~Lease() {
        // A connection whose statement failed but which is still open goes back to the pool; its
        // transaction has already been rolled back by then.
        if (c_ && c_->c.is_open()) store_.give(std::move(c_));
    }
    pqxx::connection& operator*() { return c_->c; }

private:
    Store& store_;
    std::unique_ptr<Connection> c_;
};

Store::Store(std::string connString) : conn_(std::move(connString)) {}
// Defaulted here rather than in the header, because destroying the idle list needs the complete
// Connection type.
Store::~Store() = default;

// Reuses the connection returned last, or opens a new one when none is idle. The pool has no upper
// limit: it grows to the largest number of leases held at the same time.
std::unique_ptr<Store::Connection> Store::take() {
    {
        // The lock ends with this block, so a slow connect below doesn't hold up threads that are
        // returning or taking other connections.
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
    }
    try {
        return std::make_unique<Connection>(conn_);
    } catch (const std::exception& e) {
        throw StoreUnavailable(e.what());
    }
}

void Store::give(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(c));
}

namespace {

/// Runs `body` in a transaction; a broken connection or a failed statement becomes StoreUnavailable.
template <typename F>
auto inTransaction(pqxx::connection& c, F&& body) {
    // If `body` or the commit throws, the transaction object is destroyed uncommitted and rolls
    // back, so a call's statements take effect together or not at all.
    try {
        pqxx::work t(c);
        // The result is kept in a variable until the commit has succeeded, so `body` must return
        // something. Bodies with nothing to report return 0.
        auto out = body(t);
        t.commit();
        return out;
    } catch (const pqxx::broken_connection& e) {
        throw StoreUnavailable(e.what());
    } catch (const pqxx::sql_error& e) {
        throw StoreUnavailable(e.what());
    }
}

}  // namespace

int Store::latestVersion() { return int(migrations().size()); }

int Store::schemaVersion() {
    Lease l(*this);
    return inTransaction(*l, [](pqxx::work& t) {
        // to_regclass gives NULL for a missing table where a plain SELECT would fail, so a
        // database that was never migrated reads as version 0. Nothing is created here.
        if (t.exec("SELECT to_regclass('schema_version') IS NULL")[0][0].as<bool>()) return 0;
        return t.exec("SELECT version FROM schema_version")[0][0].as<int>();
    });
}

// Runs one step per transaction until nothing is left. A new database takes four rounds: three
// apply a step and return -1, and the fourth finds version 3 and returns it.
int Store::migrate() {
    Lease l(*this);
    for (;;) {
        const int reached = inTransaction(*l, [](pqxx::work& t) {
            // Taken before anything else, since two copies creating schema_version at the same
            // moment could collide even with IF NOT EXISTS. The lock is released when the
            // transaction ends, and the next round takes it again and rereads the version.
            t.exec("SELECT pg_advisory_xact_lock(7135001)");
            t.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            if (t.exec("SELECT count(*) FROM schema_version")[0][0].as<int>() == 0)
                t.exec("INSERT INTO schema_version (version) VALUES (0)");
            const int at = t.exec("SELECT version FROM schema_version")[0][0].as<int>();
            // The comparison is >= so that a database already migrated beyond this program's steps
            // is left alone instead of indexing past the list.
            if (at >= latestVersion()) return at;
            for (const auto& sql : migrations()[size_t(at)]) t.exec(sql);
            // Committed together with the step's own statements. If one of them fails, the version
            // stays put and the next migrate repeats the whole step.
            t.exec_params("UPDATE schema_version SET version = $1", at + 1);
            return -1;
        });
        if (reached >= 0) return reached;
    }
}

void Store::openSession(const std::string& userId, const std::string& tokenHash, int64_t expiresAt, int64_t now) {
    Lease l(*this);
    inTransaction(*l, [&](pqxx::work& t) {
        // Comes before the session insert, because sessions.user_id refers to players. A returning
        // player's row is left as it is, display name included.
        t.exec_params("INSERT INTO players (user_id) VALUES ($1) ON CONFLICT DO NOTHING", userId);
        // Removes only this player's expired sessions; live ones stay, so a player can be logged
        // in on several devices. The <= is the exact opposite of the > in sessionUser, so no live
        // session is deleted.
        t.exec_params("DELETE FROM sessions WHERE user_id = $1 AND expires_at <= $2", userId, now);
        t.exec_params("INSERT INTO sessions (token_hash, user_id, expires_at) VALUES ($1, $2, $3)", tokenHash, userId,
                      expiresAt);
        return 0;
    });
}

std::optional<std::string> Store::sessionUser(const std::string& tokenHash, int64_t now) {
    Lease l(*this);
    return inTransaction(*l, [&](pqxx::work& t) -> std::optional<std::string> {
        const auto r = t.exec_params("SELECT user_id FROM sessions WHERE token_hash = $1 AND expires_at > $2",
                                     tokenHash, now);
        if (r.empty()) return std::nullopt;
        return r[0][0].as<std::string>();
    });
}

// Counts in a single statement, so concurrent requests of one player queue on the row and none is
// lost. With the row at window 120 and 5 requests, another call for 120 returns 6, and a call for
// 180 starts again at 1. Each player has one row, reused from window to window.
int64_t Store::countRequest(const std::string& userId, int64_t windowStart) {
    Lease l(*this);
    // rate_windows has no reference to players, which login relies on: it counts the request
    // before openSession has created the player.
    return inTransaction(*l, [&](pqxx::work& t) {
        return t
            .exec_params("INSERT INTO rate_windows (user_id, window_start, requests) VALUES ($1, $2, 1)"
                         " ON CONFLICT (user_id) DO UPDATE SET"
                         " requests = CASE WHEN rate_windows.window_start = EXCLUDED.window_start"
                         " THEN rate_windows.requests + 1 ELSE 1 END,"
                         " window_start = EXCLUDED.window_start"
                         " RETURNING requests",
                         userId, windowStart)[0][0]
            .as<int64_t>();
    });
}

void Store::setDisplayName(const std::string& userId, const std::string& name) {
    Lease l(*this);
    inTransaction(*l, [&](pqxx::work& t) {
        // Changes nothing when the id has no player row. A caller with a session always has one,
        // since a session can't exist without its player.
        t.exec_params("UPDATE players SET display_name = $1 WHERE user_id = $2", name, userId);
        return 0;
    });
}

void Store::setStatistic(const std::string& userId, const std::string& statistic, int64_t value, bool verified) {
    Lease l(*this);
    inTransaction(*l, [&](pqxx::work& t) {
        // The latest post replaces the stored value, even when it is lower. The mark is
        // overwritten along with it, so an unverified value doesn't inherit the mark of an earlier
        // one.
        t.exec_params("INSERT INTO statistics (user_id, name, value, verified) VALUES ($1, $2, $3, $4)"
                      " ON CONFLICT (user_id, name) DO UPDATE SET value = EXCLUDED.value, verified = EXCLUDED.verified",
                      userId, statistic, value, verified);
        return 0;
    });
}

namespace {

// The order matches the statistics_ranking index, so changing one means changing the other. The
// user id as tie-breaker makes the order complete; without it, players with equal values could
// swap places between two pages.
const char* kGlobalPage =
    "SELECT s.user_id, p.display_name, s.value, s.verified FROM statistics s JOIN players p ON p.user_id = s.user_id"
    " WHERE s.name = $1 ORDER BY s.value DESC, s.user_id ASC LIMIT $2 OFFSET $3";
// The ids travel as one JSON array in a single parameter, so the SQL text is the same for any
// number of friends.
const char* kAmongPage =
    "SELECT s.user_id, p.display_name, s.value, s.verified FROM statistics s JOIN players p ON p.user_id = s.user_id"
    " WHERE s.name = $1 AND s.user_id IN (SELECT jsonb_array_elements_text($4::jsonb))"
    " ORDER BY s.value DESC, s.user_id ASC LIMIT $2 OFFSET $3";

}  // namespace

std::vector<Row> Store::page(const std::string& statistic, int64_t start, int64_t maxRows,
                             const std::optional<std::vector<std::string>>& among) {
    Lease l(*this);
    return inTransaction(*l, [&](pqxx::work& t) {
        // Both queries number their parameters alike, with the limit as $2 and the offset as $3,
        // so `maxRows` comes before `start` here, the reverse of this method's own arguments.
        const pqxx::result r = among ? t.exec_params(kAmongPage, statistic, maxRows, start, nlohmann::json(*among).dump())
                                     : t.exec_params(kGlobalPage, statistic, maxRows, start);
        std::vector<Row> rows;
        // Positions count from 0 and continue from the offset: start 20 gives 20, 21, 22. Equal
        // values still get different positions, and a start past the last row gives an empty list.
        int64_t position = start;
        for (const auto& row : r)
            rows.push_back({position++, row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<int64_t>(),
                            row[3].as<bool>()});
        return rows;
    });
}

std::optional<std::string> Store::displayName(const std::string& userId) {
    Lease l(*this);
    return inTransaction(*l, [&](pqxx::work& t) -> std::optional<std::string> {
        const auto r = t.exec_params("SELECT display_name FROM players WHERE user_id = $1", userId);
        if (r.empty()) return std::nullopt;
        return r[0][0].as<std::string>();
    });
}

// Prefixes the very query that `page` runs, so the plan can't drift away from it. Plain EXPLAIN
// plans the query without executing it.
std::string Store::explainPage(const std::string& statistic, int64_t start, int64_t maxRows) {
    Lease l(*this);
    return inTransaction(*l, [&](pqxx::work& t) {
        std::string plan;
        for (const auto& row : t.exec_params(std::string("EXPLAIN ") + kGlobalPage, statistic, maxRows, start))
            plan += row[0].as<std::string>() + "\n";
        return plan;
    });
}

}  // namespace scores
