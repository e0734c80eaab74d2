#include "scores_store.h"

#include <pqxx/pqxx>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace scores {

namespace {

/// Each step takes the schema from the version before it to its own number. Steps are never edited once
/// shipped; a change is a new step.
const std::vector<std::vector<std::string>>& migrations() {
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
        {
            // The boards the service knows; a post to any other is refused. Boards already holding rows
            // stay, so an upgrade loses none.
            "CREATE TABLE boards (name TEXT PRIMARY KEY,"
            " sort_order TEXT NOT NULL DEFAULT 'descending' CHECK (sort_order IN ('descending', 'ascending')),"
            " reset_period TEXT NOT NULL DEFAULT 'never' CHECK (reset_period IN ('never', 'daily', 'weekly', 'monthly')),"
            " verified_only BOOLEAN NOT NULL DEFAULT false)",
            "INSERT INTO boards (name) VALUES ('Default')",
            "INSERT INTO boards (name) SELECT DISTINCT name FROM statistics ON CONFLICT DO NOTHING",
            // `ranking` is the row's place in its board's order, lower first (the value, negated where
            // higher is better), so one ascending index and one row comparison serve every board; a
            // trigger keeps it, so no writer can get it wrong. Equal values go to who reached them first.
            "ALTER TABLE statistics ADD COLUMN ranking BIGINT, ADD COLUMN reached_at BIGINT NOT NULL DEFAULT 0",
            "UPDATE statistics SET ranking = -value",
            "ALTER TABLE statistics ALTER COLUMN ranking SET NOT NULL",
            "ALTER TABLE statistics ADD CONSTRAINT statistics_board FOREIGN KEY (name) REFERENCES boards",
            "CREATE FUNCTION statistics_ranking_key() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
            " NEW.ranking := CASE WHEN (SELECT sort_order FROM boards WHERE name = NEW.name) = 'ascending'"
            " THEN NEW.value ELSE -NEW.value END; RETURN NEW; END $$",
            "CREATE TRIGGER statistics_ranking_key BEFORE INSERT OR UPDATE OF value, name ON statistics"
            " FOR EACH ROW EXECUTE FUNCTION statistics_ranking_key()",
            // A page (from the top, or after a row), a rank (the rows before) and around-me walk this one.
            "DROP INDEX statistics_ranking",
            "CREATE INDEX statistics_ranking ON statistics (name, ranking, reached_at, user_id)",
            // What look-alike names share; two players never hold one.
            "ALTER TABLE players ADD COLUMN name_skeleton TEXT NOT NULL DEFAULT ''",
            "CREATE UNIQUE INDEX players_name_skeleton ON players (name_skeleton) WHERE name_skeleton <> ''",
            // Logins sweep expired sessions of anyone a few at a time.
            "CREATE INDEX sessions_by_expiry ON sessions (expires_at)",
            // Request counters for the sliding window, per player and per client address. Unlogged: no
            // WAL and no fsync per request; a crash forgets them, which only forgives a minute of requests.
            "DROP TABLE rate_windows",
            "CREATE UNLOGGED TABLE rate_counts (key TEXT PRIMARY KEY, window_start BIGINT NOT NULL,"
            " current BIGINT NOT NULL, previous BIGINT NOT NULL)",
        },
        {
            // The starts the service issues: a score verifies only when its record names one issued to its
            // player for its board, not spent and not expired. The seed is the uint64 as its bits.
            "CREATE TABLE games (game_id TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES players,"
            " board TEXT NOT NULL REFERENCES boards, mode INTEGER NOT NULL CHECK (mode BETWEEN 1 AND 3),"
            " seed BIGINT NOT NULL, daily TEXT NOT NULL DEFAULT '', issued_at BIGINT NOT NULL,"
            " expires_at BIGINT NOT NULL, spent_at BIGINT)",
            // One start of the day per player: asked again, the same one.
            "CREATE UNIQUE INDEX games_daily ON games (user_id, daily) WHERE daily <> ''",
            "CREATE INDEX games_by_expiry ON games (expires_at)",
            // A day's challenge, drawn when the day is first asked for, so nobody knows it before.
            "CREATE TABLE days (day TEXT PRIMARY KEY, seed BIGINT NOT NULL, mode INTEGER NOT NULL)",
        },
        {
            // How many rows of a board hold each band of keys, at eight widths: 1, 256, 256^2 ... 256^7
            // (a level's band is `ranking >> 8 * level`). The rows before a key are then the bands before
            // it at each level inside the band above, at most 255 a level, whatever the board's size;
            // counting them in the ranking index cost a walk over every row above. A trigger records every
            // change in the writer's transaction, so a rank read in one statement always agrees with the
            // rows, whoever wrote them (a post, an operator deleting a cheat). A move within a band changes
            // nothing at that level and above, so most posts touch only the lowest levels.
            "CREATE TABLE rank_counts (name TEXT NOT NULL, level SMALLINT NOT NULL, band BIGINT NOT NULL,"
            " rows BIGINT NOT NULL, PRIMARY KEY (name, level, band))",
            // The changes not yet added to rank_counts; a rank sums both. Posts only insert here, so they
            // never wait on one another: updating the counts in place had every post whose value crossed
            // a wide band queue on that band's row until the post before it had committed (a quarter of
            // the posts a second in the bench). foldRankChanges moves them over in batches.
            "CREATE TABLE rank_changes (name TEXT NOT NULL, level SMALLINT NOT NULL, band BIGINT NOT NULL,"
            " rows BIGINT NOT NULL)",
            "CREATE INDEX rank_changes_band ON rank_changes (name, level, band)",
            // Once per statement, over the rows it wrote: a bulk load is one change per band.
            "CREATE FUNCTION rank_counts_moved() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
            " IF TG_OP = 'INSERT' THEN"
            " INSERT INTO rank_changes (name, level, band, rows)"
            " SELECT m.name, k, m.ranking >> (8 * k), count(*) FROM added m, generate_series(0, 7) k GROUP BY 1, 2, 3;"
            " ELSIF TG_OP = 'DELETE' THEN"
            " INSERT INTO rank_changes (name, level, band, rows)"
            " SELECT m.name, k, m.ranking >> (8 * k), -count(*) FROM removed m, generate_series(0, 7) k GROUP BY 1, 2, 3;"
            " ELSE"
            " INSERT INTO rank_changes (name, level, band, rows)"
            " SELECT m.name, k, m.ranking >> (8 * k), sum(m.delta)"
            " FROM (SELECT name, ranking, -1 AS delta FROM removed UNION ALL SELECT name, ranking, 1 FROM added) m,"
            " generate_series(0, 7) k GROUP BY 1, 2, 3 HAVING sum(m.delta) <> 0;"
            " END IF; RETURN NULL; END $$",
            "CREATE TRIGGER rank_counts_added AFTER INSERT ON statistics REFERENCING NEW TABLE AS added"
            " FOR EACH STATEMENT EXECUTE FUNCTION rank_counts_moved()",
            "CREATE TRIGGER rank_counts_removed AFTER DELETE ON statistics REFERENCING OLD TABLE AS removed"
            " FOR EACH STATEMENT EXECUTE FUNCTION rank_counts_moved()",
            "CREATE TRIGGER rank_counts_moved AFTER UPDATE ON statistics"
            " REFERENCING OLD TABLE AS removed NEW TABLE AS added"
            " FOR EACH STATEMENT EXECUTE FUNCTION rank_counts_moved()",
            "INSERT INTO rank_counts (name, level, band, rows)"
            " SELECT name, k, ranking >> (8 * k), count(*) FROM statistics, generate_series(0, 7) k GROUP BY 1, 2, 3",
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

/// An outage, or the request's own fault? A lost or shut-down server, one out of resources, a conflict
/// worth retrying: unavailable (503). Data the database will not take (an invalid byte sequence, a value out
/// of range, a broken constraint, a row too large for an index): the request's (400). Anything else is a
/// fault of ours and stays an error of its own.
[[noreturn]] void rethrowSqlError(const pqxx::sql_error& e) {
    const std::string& state = e.sqlstate();
    const std::string cls = state.substr(0, 2);
    if (cls == "22" || cls == "23" || cls == "54") throw StoreRejected(e.what());
    if (state.empty() || cls == "08" || cls == "53" || cls == "57" || cls == "58" || cls == "40" || cls == "XX")
        throw StoreUnavailable(e.what());
    throw std::runtime_error(std::string("the store failed: ") + e.what());
}

/// Runs `body` in a transaction; a broken connection or a failed statement becomes StoreUnavailable or
/// StoreRejected as above.
template <typename F>
auto inTransaction(pqxx::connection& c, F&& body) {
    try {
        pqxx::work t(c);
        auto out = body(t);
        t.commit();
        return out;
    } catch (const pqxx::broken_connection& e) {
        throw StoreUnavailable(e.what());
    } catch (const pqxx::in_doubt_error& e) {
        throw StoreUnavailable(e.what());
    } catch (const pqxx::sql_error& e) {
        rethrowSqlError(e);
    }
}

/// The same for reads and single statements: each statement commits on its own, with no BEGIN and COMMIT
/// around it, which would triple the round trips of a request made of one-statement steps.
template <typename F>
auto inStatements(pqxx::connection& c, F&& body) {
    try {
        pqxx::nontransaction t(c);
        return body(t);
    } catch (const pqxx::broken_connection& e) {
        throw StoreUnavailable(e.what());
    } catch (const pqxx::in_doubt_error& e) {
        throw StoreUnavailable(e.what());
    } catch (const pqxx::sql_error& e) {
        rethrowSqlError(e);
    }
}

/// Runs a statement the service sends on every request as a prepared one: parsed and planned once per
/// connection, not once per request. Each name stands for one text. A LIMIT is never a parameter of a
/// prepared statement: planned for a limit it does not know (PostgreSQL guesses a tenth of the table), a
/// page is a scan of the whole board, so the service bounds the number and writes it in, one statement a
/// number.
template <typename... Args>
pqxx::result run(pqxx::transaction_base& t, const std::string& name, const std::string& sql, Args&&... args) {
    t.conn().prepare(name, sql);
    return t.exec_prepared(name, std::forward<Args>(args)...);
}

/// libpq takes text as C strings: a NUL would end it early and name another row. The API refuses such
/// text before it gets here; this keeps any other caller from the same mistake.
const std::string& text(const std::string& s) {
    if (s.find('\0') != std::string::npos) throw StoreRejected("text with a NUL byte");
    return s;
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

int Store::migrate(int upTo) {
    const int last = upTo < 0 ? latestVersion() : std::min(upTo, latestVersion());
    Lease l(*this);
    for (;;) {
        const int reached = inTransaction(*l, [last](pqxx::work& t) {
            t.exec("SELECT pg_advisory_xact_lock(7135001)");
            t.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            if (t.exec("SELECT count(*) FROM schema_version")[0][0].as<int>() == 0)
                t.exec("INSERT INTO schema_version (version) VALUES (0)");
            const int at = t.exec("SELECT version FROM schema_version")[0][0].as<int>();
            if (at >= last) return at;
            for (const auto& sql : migrations()[size_t(at)]) t.exec(sql);
            t.exec_params("UPDATE schema_version SET version = $1", at + 1);
            return -1;
        });
        if (reached >= 0) return reached;
    }
}

void Store::openSession(const std::string& userId, const std::string& tokenHash, int64_t expiresAt, int64_t now,
                        int maxSessions) {
    Lease l(*this);
    inTransaction(*l, [&](pqxx::work& t) {
        t.exec_params("INSERT INTO players (user_id) VALUES ($1) ON CONFLICT DO NOTHING", text(userId));
        // One login of a player at a time, so two at once cannot both keep the last free place.
        t.exec_params("SELECT 1 FROM players WHERE user_id = $1 FOR UPDATE", userId);
        t.exec_params("DELETE FROM sessions WHERE user_id = $1 AND (expires_at <= $2 OR token_hash IN"
                      " (SELECT token_hash FROM sessions WHERE user_id = $1 AND expires_at > $2"
                      " ORDER BY expires_at DESC, token_hash OFFSET $3))",
                      userId, now, std::max(maxSessions - 1, 0));
        t.exec_params("INSERT INTO sessions (token_hash, user_id, expires_at) VALUES ($1, $2, $3)", tokenHash, userId,
                      expiresAt);
        t.exec_params("DELETE FROM sessions WHERE token_hash IN"
                      " (SELECT token_hash FROM sessions WHERE expires_at <= $1 LIMIT 100)",
                      now);
        return 0;
    });
}

bool Store::closeSession(const std::string& tokenHash) {
    Lease l(*this);
    return inTransaction(*l, [&](pqxx::work& t) {
        return t.exec_params("DELETE FROM sessions WHERE token_hash = $1", tokenHash).affected_rows() > 0;
    });
}

std::optional<std::string> Store::sessionUser(const std::string& tokenHash, int64_t now) {
    Lease l(*this);
    return inStatements(*l, [&](pqxx::transaction_base& t) -> std::optional<std::string> {
        const auto r = run(t, "session_user", "SELECT user_id FROM sessions WHERE token_hash = $1 AND expires_at > $2",
                                     tokenHash, now);
        if (r.empty()) return std::nullopt;
        return r[0][0].as<std::string>();
    });
}

std::vector<double> Store::countRequests(const std::vector<std::string>& keys, int64_t now, int64_t windowSeconds) {
    Lease l(*this);
    const int64_t windowStart = now - now % windowSeconds;
    std::vector<std::string> checked;
    for (const auto& k : keys) checked.push_back(text(k));
    return inStatements(*l, [&](pqxx::transaction_base& t) {
        // Keys in a fixed order, so two requests counting the same pair never wait on each other in a circle.
        const pqxx::result r = run(t, "count_requests", 
            "INSERT INTO rate_counts (key, window_start, current, previous)"
            " SELECT k, $2, 1, 0 FROM jsonb_array_elements_text($1::jsonb) k ORDER BY k"
            " ON CONFLICT (key) DO UPDATE SET"
            " previous = CASE WHEN rate_counts.window_start = EXCLUDED.window_start THEN rate_counts.previous"
            " WHEN rate_counts.window_start = EXCLUDED.window_start - $3 THEN rate_counts.current ELSE 0 END,"
            " current = CASE WHEN rate_counts.window_start = EXCLUDED.window_start THEN rate_counts.current + 1 ELSE 1 END,"
            " window_start = EXCLUDED.window_start"
            " RETURNING key, current, previous",
            nlohmann::json(checked).dump(), windowStart, windowSeconds);
        const double stillIn = double(windowSeconds - (now - windowStart)) / double(windowSeconds);
        std::vector<double> out(keys.size(), 0);
        for (const auto& row : r) {
            const std::string key = row[0].as<std::string>();
            const double estimate = double(row[1].as<int64_t>()) + double(row[2].as<int64_t>()) * stillIn;
            for (size_t i = 0; i < keys.size(); ++i)
                if (keys[i] == key) out[i] = estimate;
        }
        return out;
    });
}

std::vector<RequestBatch> Store::addRequests(const std::vector<RequestBatch>& counts, int64_t windowSeconds) {
    Lease l(*this);
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& c : counts)
        rows.push_back({{"k", text(c.key)}, {"w", c.windowStart}, {"c", c.current}, {"p", c.previous}});
    return inStatements(*l, [&](pqxx::transaction_base& t) {
        // As countRequests, with counts in place of one request: a batch a window behind the row adds its
        // current window to the row's last; keys in a fixed order, so two flushes never wait in a circle.
        const pqxx::result r = run(t, "add_requests", 
            "INSERT INTO rate_counts (key, window_start, current, previous)"
            " SELECT k, w, c, p FROM jsonb_to_recordset($1::jsonb) AS x(k TEXT, w BIGINT, c BIGINT, p BIGINT) ORDER BY k"
            " ON CONFLICT (key) DO UPDATE SET"
            " previous = CASE WHEN rate_counts.window_start = EXCLUDED.window_start"
            " THEN rate_counts.previous + EXCLUDED.previous"
            " WHEN rate_counts.window_start = EXCLUDED.window_start - $2 THEN rate_counts.current + EXCLUDED.previous"
            " WHEN rate_counts.window_start = EXCLUDED.window_start + $2 THEN rate_counts.previous + EXCLUDED.current"
            " WHEN rate_counts.window_start > EXCLUDED.window_start THEN rate_counts.previous"
            " ELSE EXCLUDED.previous END,"
            " current = CASE WHEN rate_counts.window_start = EXCLUDED.window_start"
            " THEN rate_counts.current + EXCLUDED.current"
            " WHEN rate_counts.window_start > EXCLUDED.window_start THEN rate_counts.current"
            " ELSE EXCLUDED.current END,"
            " window_start = greatest(rate_counts.window_start, EXCLUDED.window_start)"
            " RETURNING key, window_start, current, previous",
            rows.dump(), windowSeconds);
        std::vector<RequestBatch> out;
        for (const auto& row : r)
            out.push_back({row[0].as<std::string>(), row[1].as<int64_t>(), row[2].as<int64_t>(), row[3].as<int64_t>()});
        return out;
    });
}

void Store::setDisplayName(const std::string& userId, const std::string& name, const std::string& skeleton) {
    Lease l(*this);
    inTransaction(*l, [&](pqxx::work& t) {
        try {
            t.exec_params("UPDATE players SET display_name = $1, name_skeleton = $3 WHERE user_id = $2", text(name),
                          text(userId), text(skeleton));
        } catch (const pqxx::unique_violation& e) {
            throw NameTaken(e.what());
        }
        return 0;
    });
}

namespace {

std::optional<Board> boardIn(pqxx::transaction_base& t, const std::string& name) {
    const auto r = t.exec_params("SELECT sort_order, reset_period, verified_only FROM boards WHERE name = $1", text(name));
    if (r.empty()) return std::nullopt;
    return Board{name, r[0][0].as<std::string>() == "ascending", r[0][1].as<std::string>(), r[0][2].as<bool>()};
}

}  // namespace

std::optional<Board> Store::board(const std::string& name) {
    Lease l(*this);
    return inStatements(*l, [&](pqxx::transaction_base& t) { return boardIn(t, name); });
}

std::optional<Stored> Store::setStatistic(const std::string& userId, const std::string& statistic, int64_t value,
                                          bool verified, int64_t now, const std::string& spendGame) {
    Lease l(*this);
    return inTransaction(*l, [&](pqxx::work& t) -> std::optional<Stored> {
        const auto board = boardIn(t, statistic);
        if (!board) return std::nullopt;
        // The start and the score go together: a start counted by a post that failed to store is not spent.
        if (!spendGame.empty() &&
            t.exec_params("UPDATE games SET spent_at = $3 WHERE game_id = $1 AND user_id = $2 AND spent_at IS NULL",
                          text(spendGame), text(userId), now)
                    .affected_rows() == 0)
            throw StartSpent("the start is spent");
        if (!verified && board->verifiedOnly) {
            const auto r = t.exec_params("SELECT value, verified FROM statistics WHERE user_id = $1 AND name = $2",
                                         text(userId), statistic);
            if (r.empty()) return Stored{};
            return Stored{r[0][0].as<int64_t>(), r[0][1].as<bool>(), false};
        }
        // EXCLUDED.ranking is the trigger's: BEFORE INSERT runs ahead of the conflict check. An equal value
        // keeps the time it was first reached, so a repeat never pushes a player down among equals.
        const auto r = t.exec_params(
            "INSERT INTO statistics (user_id, name, value, verified, reached_at) VALUES ($1, $2, $3, $4, $5)"
            " ON CONFLICT (user_id, name) DO UPDATE SET value = EXCLUDED.value, verified = EXCLUDED.verified,"
            " reached_at = CASE WHEN statistics.ranking = EXCLUDED.ranking THEN statistics.reached_at"
            " ELSE EXCLUDED.reached_at END"
            " WHERE EXCLUDED.ranking < statistics.ranking"
            " OR (EXCLUDED.ranking = statistics.ranking AND EXCLUDED.verified AND NOT statistics.verified)"
            " RETURNING value, verified",
            text(userId), statistic, value, verified, now);
        if (!r.empty()) return Stored{r[0][0].as<int64_t>(), r[0][1].as<bool>(), true};
        const auto kept = t.exec_params("SELECT value, verified FROM statistics WHERE user_id = $1 AND name = $2",
                                        userId, statistic);
        return Stored{kept[0][0].as<int64_t>(), kept[0][1].as<bool>(), false};
    });
}

namespace {

IssuedGame gameOf(const pqxx::row& r) {
    return IssuedGame{r[0].as<std::string>(), r[1].as<std::string>(), r[2].as<std::string>(), r[3].as<int>(),
                      uint64_t(r[4].as<int64_t>()), r[5].as<std::string>(), r[6].as<int64_t>(), !r[7].is_null()};
}

const char* kGameColumns = "SELECT game_id, user_id, board, mode, seed, daily, expires_at, spent_at FROM games";

}  // namespace

void Store::issueGame(const IssuedGame& g, int64_t now) {
    Lease l(*this);
    inTransaction(*l, [&](pqxx::work& t) {
        t.exec_params("INSERT INTO games (game_id, user_id, board, mode, seed, daily, issued_at, expires_at)"
                      " VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                      text(g.gameId), text(g.userId), text(g.board), g.mode, int64_t(g.seed), text(g.daily), now,
                      g.expiresAt);
        t.exec_params("DELETE FROM games WHERE game_id IN (SELECT game_id FROM games WHERE expires_at <= $1 LIMIT 100)",
                      now);
        return 0;
    });
}

std::optional<IssuedGame> Store::issuedGame(const std::string& gameId) {
    Lease l(*this);
    return inStatements(*l, [&](pqxx::transaction_base& t) -> std::optional<IssuedGame> {
        const auto r = t.exec_params(std::string(kGameColumns) + " WHERE game_id = $1", text(gameId));
        if (r.empty()) return std::nullopt;
        return gameOf(r[0]);
    });
}

Day Store::day(const std::string& day, const std::string& board, uint64_t seed, int mode) {
    Lease l(*this);
    return inTransaction(*l, [&](pqxx::work& t) {
        // Every ask of the day after the first only reads.
        const auto known = t.exec_params("SELECT seed, mode FROM days WHERE day = $1", text(day));
        if (!known.empty()) return Day{day, uint64_t(known[0][0].as<int64_t>()), known[0][1].as<int>()};
        t.exec_params("INSERT INTO boards (name, verified_only) VALUES ($1, true) ON CONFLICT DO NOTHING", text(board));
        t.exec_params("INSERT INTO days (day, seed, mode) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING", text(day),
                      int64_t(seed), mode);
        const auto r = t.exec_params("SELECT seed, mode FROM days WHERE day = $1", day);
        return Day{day, uint64_t(r[0][0].as<int64_t>()), r[0][1].as<int>()};
    });
}

IssuedGame Store::dailyGame(const std::string& userId, const Day& day, const std::string& board,
                            const std::string& newGameId, int64_t expiresAt, int64_t now) {
    Lease l(*this);
    return inTransaction(*l, [&](pqxx::work& t) {
        t.exec_params("INSERT INTO games (game_id, user_id, board, mode, seed, daily, issued_at, expires_at)"
                      " VALUES ($1, $2, $3, $4, $5, $6, $8, $7) ON CONFLICT (user_id, daily) WHERE daily <> '' DO NOTHING",
                      text(newGameId), text(userId), text(board), day.mode, int64_t(day.seed), text(day.day), expiresAt,
                      now);
        const auto r =
            t.exec_params(std::string(kGameColumns) + " WHERE user_id = $1 AND daily = $2", userId, day.day);
        return gameOf(r[0]);
    });
}

namespace {

const char* kColumns =
    "SELECT s.user_id, p.display_name, s.value, s.verified, s.reached_at, s.ranking"
    " FROM statistics s JOIN players p ON p.user_id = s.user_id";
const char* kOrder = " ORDER BY s.ranking, s.reached_at, s.user_id";

struct Ranked {
    Row row;
    int64_t key = 0;
};

/// The rows of a result whose columns from `first` on are kColumns'; a row with no user there is the one a
/// session check leaves when the read found nothing.
std::vector<Ranked> rowsOf(const pqxx::result& r, int first = 0) {
    std::vector<Ranked> out;
    for (const auto& row : r) {
        if (row[first].is_null()) continue;
        out.push_back({{0, 0, row[first].as<std::string>(), row[first + 1].as<std::string>(), row[first + 2].as<int64_t>(),
                        row[first + 3].as<bool>(), row[first + 4].as<int64_t>(), row[first + 5].as<int64_t>()},
                       row[first + 5].as<int64_t>()});
    }
    return out;
}

/// `read` (SQL whose parameters end at $`last`) behind a session check in the same statement: each row
/// starts with the session's player, and there is none when the session is not live. `read` may name the
/// player as m.user_id.
std::string withSession(const std::string& read, int last, const char* order) {
    return "SELECT m.user_id, r.* FROM (SELECT user_id FROM sessions WHERE token_hash = $" + std::to_string(last + 1) +
           " AND expires_at > $" + std::to_string(last + 2) + ") m LEFT JOIN LATERAL (" + read + ") r ON true" + order;
}

/// Fills in the session's player from the first column of a session-checked read.
void sessionOf(const pqxx::result& r, SessionCheck* session) {
    if (!session) return;
    session->user.reset();
    if (!r.empty()) session->user = r[0][0].as<std::string>();
}

/// Positions count up from `position`; ranks follow from the first row's: an equal value shares the rank
/// before it, any other value's rank is its position.
std::vector<Row> numbered(std::vector<Ranked> rows, int64_t position, int64_t firstRank) {
    std::vector<Row> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        Row r = std::move(rows[i].row);
        r.position = position + int64_t(i);
        r.rank = i == 0 ? firstRank : rows[i].key == rows[i - 1].key ? out.back().rank : r.position;
        out.push_back(std::move(r));
    }
    return out;
}

/// SQL for the number of rows of board `board` with a key below `key` (both SQL expressions), summed from
/// rank_counts: at each level the bands before the key's inside the key's band one level up (the top
/// level has none above it), so at most 8 short range scans of that table, however deep the key lies.
std::string rowsBefore(const std::string& board, const std::string& key) {
    std::string out = "(";
    // The counts and the changes not yet folded into them. (Appended piece by piece: GCC 12 takes
    // `"(" + a temporary string` for an overlapping copy and warns.)
    for (const char* table : {"rank_counts", "rank_changes"}) {
        if (out.size() > 1) out += " + ";
        out += "(SELECT coalesce(sum(c.rows), 0)::bigint FROM generate_series(0, 7) k JOIN ";
        out += table;
        out += " c ON c.name = " + board + " AND c.level = k AND c.band < (" + key + " >> (8 * k))";
        out += " AND c.band >= CASE WHEN k = 7 THEN -9223372036854775808 ELSE ((" + key + " >> (8 * k + 8)) << 8) END)";
    }
    return out + ")";
}

int64_t betterThan(pqxx::transaction_base& t, const std::string& statistic, int64_t key) {
    return run(t, "rows_before", "SELECT " + rowsBefore("$1", "$2::bigint"), statistic, key)[0][0].as<int64_t>();
}

// The rows skipped by OFFSET are walked in the index alone (an index-only scan of its keys); only the page's
// rows are joined to their values and names.
std::string globalPage(const std::string& limit, const std::string& offset) {
    return "SELECT s.user_id, p.display_name, st.value, st.verified, s.reached_at, s.ranking FROM"
           " (SELECT user_id, reached_at, ranking FROM statistics WHERE name = $1"
           " ORDER BY ranking, reached_at, user_id LIMIT " + limit + " OFFSET " + offset + ") s"
           " JOIN statistics st ON st.user_id = s.user_id AND st.name = $1 JOIN players p ON p.user_id = s.user_id" +
           std::string(kOrder);
}
const std::string kGlobalPage = globalPage("$2", "$3");

}  // namespace

std::vector<Row> Store::page(const std::string& statistic, int64_t start, int64_t maxRows) {
    Lease l(*this);
    return inStatements(*l, [&](pqxx::transaction_base& t) {
        auto rows = rowsOf(t.exec_params(kGlobalPage, text(statistic), maxRows, start));
        const int64_t firstRank = rows.empty() ? 0 : betterThan(t, statistic, rows[0].key);
        return numbered(std::move(rows), start, firstRank);
    });
}

Page Store::amongAfter(const std::string& statistic, const std::vector<std::string>& among,
                       const std::optional<PageMark>& after, int64_t start, int64_t maxRows) {
    Lease l(*this);
    std::vector<std::string> ids;
    for (const auto& id : among) ids.push_back(text(id));
    return inStatements(*l, [&](pqxx::transaction_base& t) {
        // Ranked among themselves: from the top, every row down to the page (a start), so each rank counts
        // only those players; after a mark, only the rows after it. One row more than the page tells
        // whether another follows.
        std::vector<Ranked> rows;
        if (after)
            rows = rowsOf(t.exec_params(std::string(kColumns) +
                                            " WHERE s.name = $1 AND s.user_id IN (SELECT jsonb_array_elements_text($2::jsonb))"
                                            " AND (s.ranking, s.reached_at, s.user_id) > ($3, $4, $5)" +
                                            kOrder + " LIMIT $6",
                                        text(statistic), nlohmann::json(ids).dump(), after->key, after->reachedAt,
                                        text(after->userId), maxRows + 1));
        else
            rows = rowsOf(t.exec_params(std::string(kColumns) +
                                            " WHERE s.name = $1 AND s.user_id IN (SELECT jsonb_array_elements_text($2::jsonb))" +
                                            kOrder + " LIMIT $3",
                                        text(statistic), nlohmann::json(ids).dump(), start + maxRows + 1));
        const int64_t position = after ? after->position + 1 : 0;
        const int64_t firstRank = !rows.empty() && after && rows[0].key == after->key ? after->rank : position;
        std::vector<int64_t> keys;
        for (const auto& r : rows) keys.push_back(r.key);
        std::vector<Row> numberedRows = numbered(std::move(rows), position, firstRank);
        const size_t from = after ? 0 : size_t(std::min<int64_t>(start, int64_t(numberedRows.size())));
        const size_t to = std::min(numberedRows.size(), from + size_t(maxRows));
        Page page;
        page.rows.assign(numberedRows.begin() + from, numberedRows.begin() + to);
        if (to < numberedRows.size() && !page.rows.empty()) {
            const Row& last = page.rows.back();
            page.next = PageMark{keys[to - 1], last.reachedAt, last.position, last.rank, last.userId};
        }
        return page;
    });
}

namespace {

std::string pageAfterSql(const std::string& limit) {
    return std::string(kColumns) + " WHERE s.name = $1 AND (s.ranking, s.reached_at, s.user_id) > ($2, $3, $4)" +
           kOrder + " LIMIT " + limit;
}
const char* kOuterOrder = " ORDER BY r.ranking, r.reached_at, r.user_id";

}  // namespace

Page Store::pageAfter(const std::string& statistic, const std::optional<PageMark>& after, int64_t maxRows,
                      SessionCheck* session) {
    Lease l(*this);
    return inStatements(*l, [&](pqxx::transaction_base& t) {
        const std::string limit = std::to_string(maxRows + 1);
        std::vector<Ranked> rows;
        if (session) {
            const pqxx::result r =
                after ? run(t, "page_after_checked_" + limit, withSession(pageAfterSql(limit), 4, kOuterOrder),
                            text(statistic), after->key, after->reachedAt, text(after->userId), text(session->tokenHash),
                            session->now)
                      : run(t, "page_top_checked_" + limit, withSession(globalPage(limit, "0"), 1, kOuterOrder),
                            text(statistic), text(session->tokenHash), session->now);
            sessionOf(r, session);
            rows = rowsOf(r, 1);
        } else if (after) {
            rows = rowsOf(run(t, "page_after_" + limit, pageAfterSql(limit), text(statistic), after->key,
                              after->reachedAt, text(after->userId)));
        } else {
            rows = rowsOf(run(t, "page_top_" + limit, globalPage(limit, "0"), text(statistic)));
        }
        const bool more = int64_t(rows.size()) > maxRows;
        if (more) rows.pop_back();
        const int64_t position = after ? after->position + 1 : 0;
        int64_t firstRank = position;
        if (!rows.empty() && after && rows[0].key == after->key) firstRank = after->rank;
        Page page;
        std::vector<int64_t> keys;
        for (const auto& r : rows) keys.push_back(r.key);
        page.rows = numbered(std::move(rows), position, firstRank);
        if (more && !page.rows.empty()) {
            const Row& last = page.rows.back();
            page.next = PageMark{keys.back(), last.reachedAt, last.position, last.rank, last.userId};
        }
        return page;
    });
}

namespace {

/// The player's row, its key, and how many rows come before it (position) and have a better value (rank),
/// in one statement: the rank from the counts beside the index, the position that plus the equal values
/// ahead of the player, walked in the index (only the player's own key's rows).
const std::string kOwnRow =
    "SELECT s.user_id, p.display_name, s.value, s.verified, s.reached_at, s.ranking, " + rowsBefore("$1", "s.ranking") +
    ", (SELECT count(*) FROM statistics e WHERE e.name = $1 AND e.ranking = s.ranking"
    " AND (e.reached_at, e.user_id) < (s.reached_at, s.user_id))"
    " FROM statistics s JOIN players p ON p.user_id = s.user_id WHERE s.name = $1 AND s.user_id = $2";

std::optional<Ranked> ownRow(pqxx::transaction_base& t, const std::string& statistic, const std::string& userId) {
    const auto r = run(t, "own_row", kOwnRow, text(statistic), text(userId));
    auto rows = rowsOf(r);
    if (rows.empty()) return std::nullopt;
    Ranked own = rows[0];
    own.row.rank = r[0][6].as<int64_t>();
    own.row.position = own.row.rank + r[0][7].as<int64_t>();
    return own;
}

}  // namespace

std::optional<Row> Store::sessionRow(const std::string& statistic, SessionCheck& session) {
    Lease l(*this);
    return inStatements(*l, [&](pqxx::transaction_base& t) -> std::optional<Row> {
        static const std::string checked = [] {
            std::string own = kOwnRow;
            own.replace(own.rfind("$2"), 2, "m.user_id");
            return withSession(own, 1, "");
        }();
        const pqxx::result r = run(t, "own_row_checked", checked, text(statistic), text(session.tokenHash), session.now);
        sessionOf(r, &session);
        auto rows = rowsOf(r, 1);
        if (rows.empty()) return std::nullopt;
        Row own = rows[0].row;
        own.rank = r[0][7].as<int64_t>();
        own.position = own.rank + r[0][8].as<int64_t>();
        return own;
    });
}

std::optional<Row> Store::playerRow(const std::string& statistic, const std::string& userId) {
    Lease l(*this);
    return inStatements(*l, [&](pqxx::transaction_base& t) -> std::optional<Row> {
        auto own = ownRow(t, statistic, userId);
        if (!own) return std::nullopt;
        return own->row;
    });
}

std::vector<Row> Store::around(const std::string& statistic, const std::string& userId, int64_t above, int64_t below) {
    Lease l(*this);
    return inStatements(*l, [&](pqxx::transaction_base& t) {
        auto own = ownRow(t, statistic, userId);
        if (!own) return std::vector<Row>{};
        const std::string up = std::to_string(above), down = std::to_string(below);
        auto before = rowsOf(run(t, "around_before_" + up,
                                 std::string(kColumns) +
                                     " WHERE s.name = $1 AND (s.ranking, s.reached_at, s.user_id) < ($2, $3, $4)"
                                     " ORDER BY s.ranking DESC, s.reached_at DESC, s.user_id DESC LIMIT " + up,
                                 statistic, own->key, own->row.reachedAt, userId));
        auto after = rowsOf(run(t, "around_after_" + down,
                                std::string(kColumns) +
                                    " WHERE s.name = $1 AND (s.ranking, s.reached_at, s.user_id) > ($2, $3, $4)" +
                                    kOrder + " LIMIT " + down,
                                statistic, own->key, own->row.reachedAt, userId));
        std::vector<Ranked> rows(before.rbegin(), before.rend());
        const int64_t first = own->row.position - int64_t(rows.size());
        rows.push_back(*own);
        rows.insert(rows.end(), after.begin(), after.end());
        const int64_t firstRank = rows[0].key == own->key ? own->row.rank : betterThan(t, statistic, rows[0].key);
        return numbered(std::move(rows), first, firstRank);
    });
}

std::optional<std::string> Store::displayName(const std::string& userId) {
    Lease l(*this);
    return inStatements(*l, [&](pqxx::transaction_base& t) -> std::optional<std::string> {
        const auto r = run(t, "display_name", "SELECT display_name FROM players WHERE user_id = $1", text(userId));
        if (r.empty()) return std::nullopt;
        return r[0][0].as<std::string>();
    });
}

int64_t Store::foldRankChanges() {
    Lease l(*this);
    return inStatements(*l, [&](pqxx::transaction_base& t) {
        // One statement: the changes leave one table and join the counts atomically, so a rank read at any
        // moment sees each exactly once. Bands in key order, so two copies folding at once never lock in a
        // circle; the one that comes second finds the rows gone and skips them.
        return int64_t(run(t, "fold_rank_changes",
                           "WITH moved AS (DELETE FROM rank_changes RETURNING name, level, band, rows)"
                           " INSERT INTO rank_counts (name, level, band, rows)"
                           " SELECT name, level, band, sum(rows) FROM moved GROUP BY 1, 2, 3 ORDER BY 1, 2, 3"
                           " ON CONFLICT (name, level, band) DO UPDATE SET rows = rank_counts.rows + EXCLUDED.rows")
                           .affected_rows());
    });
}

std::string Store::explainPage(const std::string& statistic, int64_t start, int64_t maxRows) {
    Lease l(*this);
    return inTransaction(*l, [&](pqxx::work& t) {
        std::string plan;
        for (const auto& row : t.exec_params("EXPLAIN " + kGlobalPage, statistic, maxRows, start))
            plan += row[0].as<std::string>() + "\n";
        return plan;
    });
}

std::string Store::explainOwnRow(const std::string& statistic, const std::string& userId) {
    Lease l(*this);
    return inTransaction(*l, [&](pqxx::work& t) {
        return t.exec_params("EXPLAIN (ANALYZE, FORMAT JSON) " + kOwnRow, text(statistic), text(userId))[0][0]
            .as<std::string>();
    });
}

}  // namespace scores
