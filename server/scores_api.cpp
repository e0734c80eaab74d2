#include "scores_api.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/utc_day.h"

#include "http_front.h"
#include "request_counts.h"
#include "scores_store.h"
#include "security.h"
#include "text_rules.h"
#include "verify_queue.h"

namespace scores {

using nlohmann::json;

namespace {

/// What a handler throws to answer an error.
struct Refusal {
    int status;
    std::string code;
    std::string message;
};

void answer(HttpResponse& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void refuse(HttpResponse& res, int status, const std::string& code, const std::string& message) {
    answer(res, status, json{{"code", code}, {"message", message}});
}

/// The body as a JSON object, at most `maxBytes` long.
json bodyOf(const HttpRequest& req, size_t maxBytes) {
    if (req.body.size() > maxBytes) throw Refusal{413, "too_large", "the request body is too large"};
    json j = json::parse(req.body, nullptr, false);
    if (!j.is_object()) throw Refusal{400, "bad_request", "the body must be a JSON object"};
    return j;
}

// Accepts `low` but not `below`: with 0 and 1000, 999 passes and 1000 is refused. A JSON number
// written as 5.0 is a float to the parser and is refused as well.
int64_t integerIn(const json& j, const char* key, int64_t low, int64_t below) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer())
        throw Refusal{400, "bad_request", std::string("\"") + key + "\" must be an integer"};
    const int64_t v = it->get<int64_t>();
    // A JSON integer above INT64_MAX is held unsigned and turns negative in `v`. Testing the
    // unsigned value catches it whatever `low` is.
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX))
        throw Refusal{400, "out_of_range", std::string("\"") + key + "\" is out of range"};
    if (v < low || v >= below) throw Refusal{400, "out_of_range", std::string("\"") + key + "\" is out of range"};
    return v;
}

// The limit counts the bytes of the decoded UTF-8 text, not its characters, so a two-byte letter
// uses up two.
std::string textIn(const json& j, const char* key, size_t maxBytes) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) throw Refusal{400, "bad_request", std::string("\"") + key + "\" must be text"};
    std::string s = it->get<std::string>();
    if (s.size() > maxBytes) throw Refusal{400, "out_of_range", std::string("\"") + key + "\" is too long"};
    return s;
}

int64_t queryInteger(const HttpRequest& req, const char* key, int64_t fallback, int64_t low, int64_t below) {
    if (!req.has_param(key)) return fallback;
    const std::string v = req.get_param_value(key);
    if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
        throw Refusal{400, "bad_request", std::string("\"") + key + "\" must be a whole number"};
    const int64_t n = std::stoll(v);
    if (n < low || n >= below) throw Refusal{400, "out_of_range", std::string("\"") + key + "\" is out of range"};
    return n;
}

// Rows are written straight into the answer's text: building a JSON tree of a page (a map per row, a
// string per field) and then dumping it cost the service more of its time than the page's query. The text
// is what the tree's dump wrote: keys in order, strings escaped alike, non-ASCII as it is.

void appendText(std::string& out, const std::string& s) {
    static const char* digits = "0123456789abcdef";
    out += '"';
    for (const unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += digits[c >> 4];
                    out += digits[c & 15];
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

void appendRow(std::string& out, const Row& r) {
    out += "{\"displayName\":";
    appendText(out, r.displayName);
    out += ",\"position\":" + std::to_string(r.position) + ",\"rank\":" + std::to_string(r.rank) + ",\"userId\":";
    appendText(out, r.userId);
    out += ",\"value\":" + std::to_string(r.value) + ",\"verified\":" + (r.verified ? "true" : "false") + "}";
}

/// {"next": ..., "rows": [...]}, without "next" when `next` is empty (its text, JSON already, when set).
std::string rowsText(const std::vector<Row>& rows, const std::string& next = "") {
    std::string out;
    out.reserve(64 + rows.size() * 128);
    out += '{';
    if (!next.empty()) out += "\"next\":" + next + ",";
    out += "\"rows\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) out += ',';
        appendRow(out, rows[i]);
    }
    out += "]}";
    return out;
}

void answerText(HttpResponse& res, std::string body) {
    res.status = 200;
    res.set_content(std::move(body), "application/json");
}

/// Text as lowercase hex digits, and back (nothing for what is not such hex).
std::string hexOf(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> textOfHex(const std::string& hex, size_t maxDigits) {
    if (hex.size() % 2 || hex.size() > maxDigits) return std::nullopt;
    std::string text;
    for (size_t i = 0; i < hex.size(); i += 2) {
        auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        text += char(hi * 16 + lo);
    }
    return text;
}

/// A page cursor: the last row's key, time, position, rank and id, as hex, so a client treats it as a
/// token and never builds one. A forged one only misnumbers the forger's own page.
std::string cursorOf(const PageMark& m) {
    return hexOf(std::to_string(m.key) + ":" + std::to_string(m.reachedAt) + ":" + std::to_string(m.position) + ":" +
                 std::to_string(m.rank) + ":" + m.userId);
}

std::optional<PageMark> markOf(const std::string& cursor) {
    const auto decoded = textOfHex(cursor, 600);
    if (!decoded) return std::nullopt;
    const std::string& text = *decoded;
    PageMark m;
    int64_t* fields[] = {&m.key, &m.reachedAt, &m.position, &m.rank};
    size_t at = 0;
    for (int64_t* f : fields) {
        const size_t colon = text.find(':', at);
        if (colon == std::string::npos || colon == at || colon - at > 20) return std::nullopt;
        const std::string n = text.substr(at, colon - at);
        if (n.find_first_not_of("-0123456789") != std::string::npos) return std::nullopt;
        try {
            *f = std::stoll(n);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        at = colon + 1;
    }
    m.userId = text.substr(at);
    if (userIdProblem(m.userId) || m.position < 0 || m.rank < 0) return std::nullopt;
    return m;
}

// Why a record cannot count, in words the player reads beside the score.
const char* kNotStartedHere = "this game was not started here";
const char* kCounted = "this game was already counted";

/// The day's boards are the service's own: "Daily-YYYY-MM-DD", ranking verified scores only.
const std::string kDailyPrefix = "Daily-";
bool isDailyBoard(const std::string& name) { return name.rfind(kDailyPrefix, 0) == 0; }

/// A board's name as the routes take it.
bool boardName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

/// A game id as the service issues them (and as a record may name one).
bool gameIdText(const std::string& id) { return boardName(id); }

/// The UTC calendar date and time of `seconds` since the epoch: "YYYY-MM-DD" and "YYYY-MM-DDTHH:MM:SSZ".
std::string utcText(int64_t seconds, bool withTime) {
    std::string out = engine::utcDayOf(seconds);
    if (!withTime) return out;
    const int64_t inDay = seconds - engine::dayNumberOf(seconds) * engine::kSecondsPerDay;
    char time[32];
    std::snprintf(time, sizeof time, "T%02lld:%02lld:%02lldZ", (long long)(inDay / 3600), (long long)(inDay / 60 % 60),
                  (long long)(inDay % 60));
    return out + time;
}

json startJson(const IssuedGame& g) {
    return json{{"gameId", g.gameId}, {"seed", std::to_string(g.seed)}, {"statistic", g.board}, {"mode", g.mode},
                {"daily", g.daily}, {"expires", utcText(g.expiresAt, true)}};
}

/// An id from a path, a token or a list: refused when it is text that could name another row.
const std::string& checkedId(const std::string& id, const char* what) {
    if (auto why = userIdProblem(id)) throw Refusal{400, "bad_request", std::string(what) + " " + *why};
    return id;
}

class Api {
public:
    Api(Store& store, Store& reads, Settings settings)
        : store_(store),
          reads_(reads),
          s_(std::move(settings)),
          queue_(std::max(s_.verifySlots, 1), std::max(s_.verifyPerPlayer, 1), std::max(s_.verifyQueue, 0)) {
        queue_.onWaiting = s_.onVerifyWaiting;
        if (!s_.clock)
            s_.clock = [] {
                return int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
            };
    }

    /// Wraps a handler: refusals and database failures become error bodies. Only a database that cannot
    /// be reached is an outage (503); what it refused of the request's is the request's fault (400).
    template <typename F>
    Handler guarded(F f) {
        return [f](const HttpRequest& req, HttpResponse& res) {
            try {
                f(req, res);
            } catch (const Refusal& r) {
                refuse(res, r.status, r.code, r.message);
            } catch (const StoreUnavailable&) {
                refuse(res, 503, "unavailable", "the score store cannot be reached");
            } catch (const StoreRejected&) {
                refuse(res, 400, "bad_request", "the request holds data the service cannot store");
            } catch (const NameTaken&) {
                refuse(res, 409, "name_taken", "another player has this name, or one that looks the same");
            } catch (const std::exception&) {
                refuse(res, 500, "internal", "the service failed to answer");
            }
        };
    }

    /// The client's address: the connection's, or behind a trusted load balancer the one it appended.
    std::string address(const HttpRequest& req) const {
        if (s_.trustForwardedFor) {
            std::string chain = req.get_header_value("X-Forwarded-For");
            const size_t comma = chain.rfind(',');
            std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
            while (!last.empty() && last.front() == ' ') last.erase(0, 1);
            while (!last.empty() && last.back() == ' ') last.pop_back();
            if (!last.empty() && last.size() <= 64 && !unsafeText(last)) return last;
        }
        return req.peer;
    }

    /// Counts the request against the address's limit and, once known, the player's; one statement for both.
    void limit(const HttpRequest& req, const std::optional<std::string>& user, int64_t now) {
        std::vector<std::string> keys{"a:" + address(req)};
        if (user) keys.push_back("u:" + *user);
        const std::vector<double> counts =
            s_.counts ? s_.counts->count(keys, now) : store_.countRequests(keys, now, s_.rateWindowSeconds);
        if (counts[0] > double(s_.addressLimit) || (user && counts[1] > double(s_.rateLimit)))
            throw Refusal{429, "rate_limited", "too many requests; try again later"};
    }

    std::string sessionHash(const HttpRequest& req) {
        const std::string header = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        if (header.rfind(prefix, 0) != 0 || header.size() == prefix.size()) {
            limit(req, std::nullopt, s_.clock());
            throw Refusal{401, "unauthorized", "a session token is needed"};
        }
        return sha256Hex(header.substr(prefix.size()));
    }

    /// The player of the request's session, counted against the limits.
    std::string player(const HttpRequest& req) {
        const std::string hash = sessionHash(req);
        const int64_t now = s_.clock();
        const auto user = store_.sessionUser(hash, now);
        limit(req, user, now);
        if (!user) throw Refusal{401, "unauthorized", "the session token is not valid or has expired"};
        return *user;
    }

    void login(const HttpRequest& req, HttpResponse& res) {
        const json body = bodyOf(req, s_.maxBodyBytes);
        const std::string token = textIn(body, "accessToken", 1024);
        const int64_t now = s_.clock();
        const auto user = verifiedSocialUser(s_.socialKey, token, now);
        if (!user) {
            limit(req, std::nullopt, now);
            throw Refusal{401, "unauthorized", "the social network access token is not valid"};
        }
        // Signed, but an id libpq would cut short or a board would show as another is no id of ours.
        checkedId(*user, "the user id");
        limit(req, *user, now);
        const std::string session = newSessionToken();
        const int64_t expires = now + s_.sessionSeconds;
        store_.openSession(*user, sha256Hex(session), expires, now, s_.maxSessions);
        answer(res, 200, json{{"sessionToken", session}, {"userId", *user}, {"expiresAt", expires}});
    }

    void logout(const HttpRequest& req, HttpResponse& res) {
        const std::string hash = sessionHash(req);
        player(req);
        store_.closeSession(hash);
        answer(res, 200, json::object());
    }

    void setName(const HttpRequest& req, HttpResponse& res) {
        const std::string user = player(req);
        const std::string given = textIn(bodyOf(req, s_.maxBodyBytes), "displayName", 512);
        const CleanName name = cleanDisplayName(given);
        if (!name.problem.empty()) throw Refusal{400, "bad_name", name.problem};
        store_.setDisplayName(user, name.name, name.skeleton);
        answer(res, 200, json{{"displayName", name.name}});
    }

    void setStatistic(const HttpRequest& req, HttpResponse& res) {
        const std::string user = player(req);
        const json body = bodyOf(req, postBodyBytes());
        const int64_t value = integerIn(body, "value", 0, s_.maxValue);
        std::string record;
        if (auto it = body.find("record"); it != body.end()) {
            if (!it->is_string()) throw Refusal{400, "bad_request", "\"record\" must be text"};
            record = it->get<std::string>();
            if (record.size() > s_.maxRecordBytes) throw Refusal{413, "too_large", "the record is too large"};
        }
        const std::string statistic = req.matches[1];
        const auto board = store_.board(statistic);
        if (!board) throw Refusal{404, "no_board", "no board of that name"};
        const bool verifiedOnly = board->verifiedOnly || s_.requireVerified || isDailyBoard(statistic);
        std::string spends;
        platform::RecordVerdict v = verified(user, statistic, record, value, spends);
        std::optional<Stored> stored;
        if (v.verified) {
            try {
                stored = store_.setStatistic(user, statistic, value, true, s_.clock(), spends);
            } catch (const StartSpent&) {
                // Another post of the same game was counted while this one replayed.
                v = {false, kCounted};
            }
        }
        if (!v.verified) {
            if (verifiedOnly) throw Refusal{403, "not_verified", "Score not verified: " + v.why};
            stored = store_.setStatistic(user, statistic, value, false, s_.clock());
        }
        if (!stored) throw Refusal{404, "no_board", "no board of that name"};
        // What the board holds for the player now: this value, or a better one kept.
        json out{{"value", stored->value}, {"verified", stored->verified}, {"improved", stored->changed},
                 {"postVerified", v.verified}};
        if (!v.verified) out["why"] = v.why;
        answer(res, 200, out);
    }

    /// A post's body holds a record besides the value: room for the record as JSON text (escaped newlines
    /// and quotes take two bytes) on top of the usual limit.
    size_t postBodyBytes() const { return s_.maxBodyBytes + 2 * s_.maxRecordBytes; }

    /// Whether `record` counts `value` for `user` on `statistic`: the start it names must be one issued here
    /// to this player for this board, not spent and not expired (what no replay can know), and then the
    /// replay must agree. `spends` gets the start a verified value counts.
    platform::RecordVerdict verified(const std::string& user, const std::string& statistic, const std::string& record,
                                     int64_t value, std::string& spends) {
        if (record.empty()) return {false, "no record of the game came with it"};
        if (!s_.verify || !s_.gameIdOf) return {false, "this service does not replay records"};
        // A record from before issued starts, or of a game begun while the service could not be reached,
        // names none: it is played and posted as ever, and counts unverified.
        const auto id = s_.gameIdOf(record);
        if (!id || !gameIdText(*id)) return {false, kNotStartedHere};
        const auto game = store_.issuedGame(*id);
        if (!game || game->userId != user) return {false, kNotStartedHere};
        if (game->board != statistic) return {false, "this game was started for another board or mode"};
        if (game->spent) return {false, kCounted};
        if (game->expiresAt <= s_.clock()) return {false, "this game's start has expired"};
        switch (queue_.enter(user)) {
            case VerifyQueue::Entry::Running:
                break;
            case VerifyQueue::Entry::OverQuota:
                throw Refusal{429, "rate_limited", "another score of yours is being checked; post again once it is answered"};
            case VerifyQueue::Entry::Full:
                throw Refusal{503, "busy", "the service is checking other scores; post again shortly"};
        }
        struct Leave {
            VerifyQueue& queue;
            const std::string& user;
            ~Leave() { queue.leave(user); }
        } leave{queue_, user};
        const platform::RecordVerdict v =
            s_.verify(record, value, platform::IssuedStart{game->gameId, game->seed, game->board, game->mode, game->daily});
        if (v.verified) spends = game->gameId;
        return v;
    }

    void startGame(const HttpRequest& req, HttpResponse& res) {
        const std::string user = player(req);
        const json body = bodyOf(req, s_.maxBodyBytes);
        const std::string statistic = textIn(body, "statistic", 64);
        if (!boardName(statistic)) throw Refusal{400, "bad_request", "\"statistic\" is not a board's name"};
        const int64_t mode = integerIn(body, "mode", 1, 4);
        if (isDailyBoard(statistic))
            throw Refusal{400, "bad_request", "a day's game starts from /v1/daily/start"};
        if (!store_.board(statistic)) throw Refusal{404, "no_board", "no board of that name"};
        const int64_t now = s_.clock();
        const IssuedGame game{newGameId(), user, statistic, int(mode), randomWord(), "", now + s_.startSeconds, false};
        store_.issueGame(game, now);
        answer(res, 200, startJson(game));
    }

    /// The day's row, made at its first ask: its seed and mode drawn then, so nobody knows them before.
    Day today(int64_t now) {
        const std::string day = utcText(now, false);
        return store_.day(day, kDailyPrefix + day, randomWord(), int(1 + randomWord() % 3));
    }

    void daily(const HttpRequest& req, HttpResponse& res) {
        player(req);
        const Day d = today(s_.clock());
        answer(res, 200, json{{"day", d.day}, {"statistic", kDailyPrefix + d.day}, {"mode", d.mode}});
    }

    void dailyStart(const HttpRequest& req, HttpResponse& res) {
        const std::string user = player(req);
        const int64_t now = s_.clock();
        const Day d = today(now);
        const int64_t dayEnds = (engine::dayNumberOf(now) + 1) * engine::kSecondsPerDay;
        answer(res, 200, startJson(store_.dailyGame(user, d, kDailyPrefix + d.day, newGameId(),
                                                    dayEnds + s_.dailyGraceSeconds, now)));
    }

    /// What a page asks for: a cursor's mark, or a start (0 for the top), and at most how many rows.
    struct PageAsk {
        std::optional<PageMark> mark;
        int64_t start = 0, max = 10;
    };

    PageAsk pageAsk(const HttpRequest& req) const {
        PageAsk ask;
        ask.max = queryInteger(req, "max", 10, 0, s_.maxPageRows + 1);
        if (req.has_param("cursor")) {
            if (req.has_param("start")) throw Refusal{400, "bad_request", "a page takes a cursor or a start, not both"};
            ask.mark = markOf(req.get_param_value("cursor"));
            if (!ask.mark) throw Refusal{400, "bad_request", "the cursor is not one this service made"};
            return ask;
        }
        ask.start = queryInteger(req, "start", 0, 0, s_.maxStart + 1);
        return ask;
    }

    /// Whether a read can check its session in its own statement: the limits count in memory, so no
    /// statement of theirs has to come first, and the reads go to the database that holds the sessions.
    bool readsCheckSessions() const { return s_.counts && &reads_ == &store_; }

    /// The player of a session a read has just checked, counted against the limits as player() counts.
    /// A refused request's read is wasted, which costs the database what the session check alone did.
    std::string checkedPlayer(const HttpRequest& req, const SessionCheck& session) {
        limit(req, session.user, session.now);
        if (!session.user) throw Refusal{401, "unauthorized", "the session token is not valid or has expired"};
        return *session.user;
    }

    void page(const HttpRequest& req, HttpResponse& res) {
        if (readsCheckSessions()) {
            PageAsk ask;
            try {
                ask = pageAsk(req);
            } catch (const Refusal&) {
                player(req);  // a request without a live session hears that first, as below
                throw;
            }
            if (ask.mark || ask.start == 0) {
                SessionCheck session{sessionHash(req), s_.clock(), std::nullopt};
                const Page p = reads_.pageAfter(req.matches[1], ask.mark, ask.max, &session);
                checkedPlayer(req, session);
                answerPage(res, p);
                return;
            }
        }
        player(req);
        const PageAsk ask = pageAsk(req);
        if (ask.mark || ask.start == 0) {
            answerPage(res, reads_.pageAfter(req.matches[1], ask.mark, ask.max));
            return;
        }
        auto rows = reads_.page(req.matches[1], ask.start, ask.max);
        Page p{std::move(rows), std::nullopt};
        if (ask.max > 0 && int64_t(p.rows.size()) == ask.max) {
            const Row& last = p.rows.back();
            p.next = PageMark{last.key, last.reachedAt, last.position, last.rank, last.userId};
        }
        answerPage(res, p);
    }

    static void answerPage(HttpResponse& res, const Page& p) {
        std::string next = "null";
        if (p.next) {
            next.clear();
            appendText(next, cursorOf(*p.next));
        }
        answerText(res, rowsText(p.rows, next));
    }

    void ownRow(const HttpRequest& req, HttpResponse& res) {
        std::optional<Row> row;
        if (readsCheckSessions()) {
            SessionCheck session{sessionHash(req), s_.clock(), std::nullopt};
            row = reads_.sessionRow(req.matches[1], session);
            checkedPlayer(req, session);
        } else {
            row = reads_.playerRow(req.matches[1], player(req));
        }
        if (!row) throw Refusal{404, "not_found", "no score of yours on this board"};
        std::string body = "{\"row\":";
        appendRow(body, *row);
        answerText(res, body + "}");
    }

    void around(const HttpRequest& req, HttpResponse& res) {
        const std::string user = player(req);
        const int64_t above = queryInteger(req, "above", 5, 0, s_.maxAround + 1);
        const int64_t below = queryInteger(req, "below", 5, 0, s_.maxAround + 1);
        answerText(res, rowsText(reads_.around(req.matches[1], user, above, below)));
    }

    void friendsPage(const HttpRequest& req, HttpResponse& res) {
        const std::string user = player(req);
        const json body = bodyOf(req, friendsBodyBytes());
        // From a start, or on from a cursor this page's `next` gave, as the global pages go.
        std::optional<PageMark> mark;
        int64_t start = 0;
        if (auto c = body.find("cursor"); c != body.end()) {
            if (body.contains("start")) throw Refusal{400, "bad_request", "a page takes a cursor or a start, not both"};
            if (c->is_string()) mark = markOf(c->get<std::string>());
            if (!mark) throw Refusal{400, "bad_request", "the cursor is not one this service made"};
        } else {
            start = integerIn(body, "start", 0, 1'000'000'000);
        }
        const int64_t max = integerIn(body, "max", 0, s_.maxPageRows + 1);
        auto it = body.find("friends");
        if (it == body.end() || !it->is_array()) throw Refusal{400, "bad_request", "\"friends\" must be a list of ids"};
        if (it->size() > s_.maxFriends) throw Refusal{400, "out_of_range", "\"friends\" is too long"};
        std::vector<std::string> among{user};
        for (const auto& f : *it) {
            if (!f.is_string()) throw Refusal{400, "bad_request", "\"friends\" must be a list of ids"};
            among.push_back(checkedId(f.get<std::string>(), "a friend's id"));
        }
        answerPage(res, reads_.amongAfter(req.matches[1], among, mark, start, max));
    }

    void userName(const HttpRequest& req, HttpResponse& res) {
        player(req);
        const auto name = reads_.displayName(checkedId(req.matches[1], "the user id"));
        if (!name) throw Refusal{404, "not_found", "no such player"};
        answer(res, 200, json{{"displayName", *name}});
    }

    size_t friendsBodyBytes() const { return std::max(s_.maxBodyBytes, s_.maxFriends * 136 + 1024); }

    Store& store_;
    Store& reads_;  // pages, ranks and names: the primary, or a standby
    Settings s_;
    VerifyQueue queue_;
};

}  // namespace

void installApi(Router& router, Store& store, Settings settings, std::function<void(const std::string&)> log,
                Store* reads) {
    auto api = std::make_shared<Api>(store, reads ? *reads : store, std::move(settings));
    auto route = [api](void (Api::*f)(const HttpRequest&, HttpResponse&)) {
        return api->guarded([api, f](const HttpRequest& req, HttpResponse& res) { ((*api).*f)(req, res); });
    };
    const std::string stat = "([A-Za-z0-9_-]{1,64})";
    const size_t small = api->s_.maxBodyBytes;
    // Each call reads a body only up to what it can use: a post with its record, a friends list, or a
    // small object; a GET none.
    router.add("POST", "/v1/login", small, route(&Api::login));
    router.add("POST", "/v1/logout", small, route(&Api::logout));
    router.add("PUT", "/v1/me/name", small, route(&Api::setName));
    router.add("PUT", "/v1/me/statistics/" + stat, api->postBodyBytes(), route(&Api::setStatistic));
    router.add("GET", "/v1/me/statistics/" + stat, 0, route(&Api::ownRow));
    router.add("GET", "/v1/me/statistics/" + stat + "/around", 0, route(&Api::around));
    router.add("GET", "/v1/statistics/" + stat + "/page", 0, route(&Api::page));
    router.add("POST", "/v1/statistics/" + stat + "/friends-page", api->friendsBodyBytes(), route(&Api::friendsPage));
    router.add("GET", "/v1/users/([^/]{1,128})/name", 0, route(&Api::userName));
    router.add("POST", "/v1/games", small, route(&Api::startGame));
    router.add("GET", "/v1/daily", 0, route(&Api::daily));
    router.add("POST", "/v1/daily/start", small, route(&Api::dailyStart));
    // The front's own refusals (no route, body too large, a head it cannot read) get the same error body.
    router.errorBody = [](const HttpRequest&, HttpResponse& res) {
        const int s = res.status;
        const char* code = s == 413 ? "too_large" : s == 404 ? "not_found" : s == 405 ? "bad_method"
                         : s == 503 ? "busy" : s == 500 ? "internal" : "bad_request";
        const char* message = s == 413 ? "the request body is too large"
                            : s == 503 ? "the service is busy; try again shortly"
                                       : "the request cannot be served";
        refuse(res, s, code, message);
    };
    router.log = std::move(log);
}

}  // namespace scores
