#pragma once
// The HTTP API of dicefuse-scores, version 1. JSON bodies; every error answers {"code": ..., "message": ...}.
//
//   POST /v1/login                          {"accessToken"}          -> {"sessionToken", "userId", "expiresAt"}
//   PUT  /v1/me/name                        {"displayName"}          -> {}
//   PUT  /v1/me/statistics/NAME             {"value", "record"?}     -> {"verified"}
//   GET  /v1/statistics/NAME/page?start=S&max=N                      -> {"rows": [{"position", "userId",
//   POST /v1/statistics/NAME/friends-page   {"start","max","friends"}               "displayName", "value"}]}
//   GET  /v1/users/ID/name                                           -> {"displayName"}
//
// Every call but login carries "Authorization: Bearer SESSIONTOKEN" and acts for that session's player
// only: no call names the player it changes. A friends page ranks the player and the friend ids given
// among themselves. Requests of one player beyond the rate limit in a window answer 429.
//
// A posted value may come with the record of the game it came from (a game record's text); the service
// replays it and marks the row verified when the record reproduces the value. Rows carry "verified" in
// every page. With requireVerified an unverified value is refused (403 "not_verified", "Score not
// verified: ...") and not ranked.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/record_verdict.h"

namespace httplib {
class Server;
}

namespace scores {

class Store;

/// Whether a game record reproduces a posted value, and why not.
using Verifier = std::function<platform::RecordVerdict(const std::string& record, int64_t value)>;

struct Settings {
    std::string socialKey;                 ///< the key the social network signs access tokens with
    int64_t sessionSeconds = 24 * 3600;    ///< how long a session token lives
    int64_t maxValue = 1'000'000'000;      ///< a statistic's value must be below this
    int64_t rateLimit = 120;               ///< requests of one player per window
    int64_t rateWindowSeconds = 60;
    size_t maxBodyBytes = 16 * 1024;
    int64_t maxPageRows = 100;
    size_t maxFriends = 1000;
    Verifier verify;                       ///< replays a posted record; empty: no value is verified
    bool requireVerified = false;          ///< refuse a value that is not verified
    size_t maxRecordBytes = 1 << 20;       ///< a posted record is at most this long (413 beyond)
    /// Records replayed at once. A replay holds its request's thread; a post finding every slot taken is
    /// answered 503 "busy" at once, so the other threads keep serving everyone else.
    int verifySlots = 2;
    std::function<int64_t()> clock;        ///< seconds since the epoch; the system clock when empty
};

/// Puts the API's routes, body limit, error bodies and request log on `server`. `log` gets one line per
/// request (method, path, status; never a header or a body, so no token is ever written).
void installApi(httplib::Server& server, Store& store, Settings settings, std::function<void(const std::string&)> log);

}  // namespace scores
