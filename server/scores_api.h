#pragma once
// The HTTP API of dicefuse-scores, version 1. JSON bodies; every error answers {"code": ..., "message": ...}.
//
//   POST /v1/login                          {"accessToken"}          -> {"sessionToken", "userId", "expiresAt"}
//   POST /v1/logout                                                  -> {}   (ends the session it carries)
//   PUT  /v1/me/name                        {"displayName"}          -> {"displayName"} (as stored)
//   PUT  /v1/me/statistics/NAME             {"value", "record"?}     -> {"value", "verified", "improved",
//                                                                        "postVerified"}
//   GET  /v1/me/statistics/NAME                                      -> {"row"}: the player's own, ranked
//   GET  /v1/me/statistics/NAME/around?above=K&below=K               -> {"rows"} around the player's
//   GET  /v1/statistics/NAME/page?cursor=C&max=N  (or start=S)       -> {"rows": [{"position", "rank", "userId",
//   POST /v1/statistics/NAME/friends-page   {"start" or "cursor",        "displayName", "value", "verified"}],
//                                            "max", "friends"}
//                                                                        "next"}
//   GET  /v1/users/ID/name                                           -> {"displayName"}
//   POST /v1/games                          {"statistic", "mode"}    -> {"gameId", "seed", "statistic", "mode",
//                                                                        "daily", "expires"}
//   GET  /v1/daily                                                   -> {"day", "statistic", "mode"}
//   POST /v1/daily/start                                             -> as /v1/games: the day's start
//
// Every call but login carries "Authorization: Bearer SESSIONTOKEN" and acts for that session's player
// only: no call names the player it changes. A friends page ranks the player and the friend ids given
// among themselves. Requests of one player, or of one client address, beyond their limit in a sliding
// window answer 429.
//
// A post keeps the player's best: a lower value is acknowledged and changes nothing, and the answer says
// what is stored. Equal values rank by who reached the value first, then by user id; "position" counts every
// row from 0, "rank" (also from 0) is shared by equal values. A post to a board the service does not know
// is 404.
//
// A posted value may come with the record of the game it came from (a game record's text); the service
// marks the row verified only when the record names a start it issued to this player for this board, not
// spent nor expired, and replaying it reproduces the value; that post spends the start. Rows carry
// "verified" in every page. On a board that ranks only verified scores (a day's board, one the operator
// marked so, or every board with requireVerified) an unverified value is refused (403 "not_verified",
// "Score not verified: ...") and not ranked; elsewhere it is stored unverified, with the reason in "why".
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include "platform/record_verdict.h"


namespace scores {

class Store;
class Router;
class RequestCounts;

/// Whether a game record is the game of the start `issued` and reproduces a posted value, and why not. Who
/// the start was issued to, and whether it is spent or expired, the service has checked already.
using Verifier = std::function<platform::RecordVerdict(const std::string& record, int64_t value,
                                                       const platform::IssuedStart& issued)>;
/// The game id a record's head names, read without replaying it; nothing for a record that names none.
using GameIdReader = std::function<std::optional<std::string>(const std::string& record)>;

struct Settings {
    std::string socialKey;                 ///< the key the social network signs access tokens with
    int64_t sessionSeconds = 24 * 3600;    ///< how long a session token lives
    int64_t maxValue = 1'000'000'000;      ///< a statistic's value must be below this
    int64_t rateLimit = 120;               ///< requests of one player per window
    int64_t rateWindowSeconds = 60;
    /// Requests of one client address per window, logged in or not (a NAT or a carrier's gateway puts many
    /// players behind one address, so it is far above one player's).
    int64_t addressLimit = 6000;
    /// Where the limits count: in memory, flushed to the shared table by its owner (see request_counts.h);
    /// none: every request is counted in the table itself, so every copy agrees at once.
    std::shared_ptr<RequestCounts> counts;
    /// Take the client's address from the last X-Forwarded-For entry (only behind a load balancer that
    /// sets it, or any client could name any address).
    bool trustForwardedFor = false;
    int maxSessions = 5;                   ///< live session tokens of one player; a new login ends the oldest
    size_t maxBodyBytes = 16 * 1024;       ///< the body of login, logout and a name
    int64_t maxPageRows = 100;
    int64_t maxStart = 10'000;             ///< deepest page by `start`; deeper ones go by cursor
    int64_t maxAround = 50;                ///< rows above or below the player's
    size_t maxFriends = 1000;
    Verifier verify;                       ///< replays a posted record; empty: no value is verified
    GameIdReader gameIdOf;                 ///< reads a record's game id; empty: no value is verified
    bool requireVerified = false;          ///< refuse a value that is not verified
    size_t maxRecordBytes = 1 << 20;       ///< a posted record is at most this long (413 beyond)
    /// Records replayed at once. A replay holds its request's thread; posts beyond wait their turn, round
    /// the players (verify_queue.h).
    int verifySlots = 2;
    /// Posts with a record one player may have in flight (replaying or waiting); one more is 429.
    int verifyPerPlayer = 1;
    /// Posts that may wait for a replay, each holding a worker; one more is answered 503 "busy" at once,
    /// so the other workers keep serving everyone else.
    int verifyQueue = 8;
    /// Called when a post starts to wait for a replay, with its player (tests watch the queue with it).
    std::function<void(const std::string& player)> onVerifyWaiting;
    /// How long an issued start can count a score: a game may be left and continued for weeks.
    int64_t startSeconds = 30 * 24 * 3600;
    /// A day's start counts until this long after its day (UTC) ends, for a game finished near midnight.
    int64_t dailyGraceSeconds = 3600;
    std::function<int64_t()> clock;        ///< seconds since the epoch; the system clock when empty
};

/// Puts the API's routes (each with its body limit), error bodies and request log on `router`. `log` gets
/// one line per request (method, path, status; never a header or a body, so no token is ever written).
/// `reads`, when given, serves pages, ranks and names (a streaming standby); everything else goes to `store`.
void installApi(Router& router, Store& store, Settings settings, std::function<void(const std::string&)> log,
                Store* reads = nullptr);

}  // namespace scores
