#include "scores_api.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "scores_store.h"
#include "security.h"

namespace scores {

using nlohmann::json;

namespace {

/// What a handler throws to answer an error.
struct Refusal {
    int status;
    std::string code;
    std::string message;
};

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& code, const std::string& message) {
    answer(res, status, json{{"code", code}, {"message", message}});
}

/// The body as a JSON object, at most `maxBytes` long.
json bodyOf(const httplib::Request& req, size_t maxBytes) {
    if (req.body.size() > maxBytes) throw Refusal{413, "too_large", "the request body is too large"};
    json j = json::parse(req.body, nullptr, false);
    if (!j.is_object()) throw Refusal{400, "bad_request", "the body must be a JSON object"};
    return j;
}

int64_t integerIn(const json& j, const char* key, int64_t low, int64_t below) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer())
        throw Refusal{400, "bad_request", std::string("\"") + key + "\" must be an integer"};
    const int64_t v = it->get<int64_t>();
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX))
        throw Refusal{400, "out_of_range", std::string("\"") + key + "\" is out of range"};
    if (v < low || v >= below) throw Refusal{400, "out_of_range", std::string("\"") + key + "\" is out of range"};
    return v;
}

std::string textIn(const json& j, const char* key, size_t maxBytes) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) throw Refusal{400, "bad_request", std::string("\"") + key + "\" must be text"};
    std::string s = it->get<std::string>();
    if (s.size() > maxBytes) throw Refusal{400, "out_of_range", std::string("\"") + key + "\" is too long"};
    return s;
}

int64_t queryInteger(const httplib::Request& req, const char* key, int64_t fallback, int64_t low, int64_t below) {
    if (!req.has_param(key)) return fallback;
    const std::string v = req.get_param_value(key);
    if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
        throw Refusal{400, "bad_request", std::string("\"") + key + "\" must be a whole number"};
    const int64_t n = std::stoll(v);
    if (n < low || n >= below) throw Refusal{400, "out_of_range", std::string("\"") + key + "\" is out of range"};
    return n;
}

json rowsJson(const std::vector<Row>& rows) {
    json out = json::array();
    for (const Row& r : rows)
        out.push_back({{"position", r.position},
                       {"userId", r.userId},
                       {"displayName", r.displayName},
                       {"value", r.value},
                       {"verified", r.verified}});
    return json{{"rows", out}};
}

class Api {
public:
    Api(Store& store, Settings settings) : store_(store), s_(std::move(settings)) {
        if (!s_.clock)
            s_.clock = [] {
                return int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
            };
    }

    /// Wraps a handler: refusals and an unreachable database become error bodies.
    template <typename F>
    httplib::Server::Handler guarded(F f) {
        return [f](const httplib::Request& req, httplib::Response& res) {
            try {
                f(req, res);
            } catch (const Refusal& r) {
                refuse(res, r.status, r.code, r.message);
            } catch (const StoreUnavailable&) {
                refuse(res, 503, "unavailable", "the score store cannot be reached");
            }
        };
    }

    /// The player of the request's session, counted against the rate limit.
    std::string player(const httplib::Request& req) {
        const std::string header = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        if (header.rfind(prefix, 0) != 0 || header.size() == prefix.size())
            throw Refusal{401, "unauthorized", "a session token is needed"};
        const int64_t now = s_.clock();
        const auto user = store_.sessionUser(sha256Hex(header.substr(prefix.size())), now);
        if (!user) throw Refusal{401, "unauthorized", "the session token is not valid or has expired"};
        limit(*user, now);
        return *user;
    }

    void limit(const std::string& user, int64_t now) {
        const int64_t window = now - now % s_.rateWindowSeconds;
        if (store_.countRequest(user, window) > s_.rateLimit)
            throw Refusal{429, "rate_limited", "too many requests; try again later"};
    }

    void login(const httplib::Request& req, httplib::Response& res) {
        const json body = bodyOf(req, s_.maxBodyBytes);
        const std::string token = textIn(body, "accessToken", 1024);
        const int64_t now = s_.clock();
        const auto user = verifiedSocialUser(s_.socialKey, token, now);
        if (!user || user->empty() || user->size() > 128)
            throw Refusal{401, "unauthorized", "the social network access token is not valid"};
        limit(*user, now);
        const std::string session = newSessionToken();
        const int64_t expires = now + s_.sessionSeconds;
        store_.openSession(*user, sha256Hex(session), expires, now);
        answer(res, 200, json{{"sessionToken", session}, {"userId", *user}, {"expiresAt", expires}});
    }

    void setName(const httplib::Request& req, httplib::Response& res) {
        const std::string user = player(req);
        const std::string name = textIn(bodyOf(req, s_.maxBodyBytes), "displayName", 128);
        store_.setDisplayName(user, name);
        answer(res, 200, json::object());
    }

    void setStatistic(const httplib::Request& req, httplib::Response& res) {
        const std::string user = player(req);
        const json body = bodyOf(req, postBodyBytes());
        const int64_t value = integerIn(body, "value", 0, s_.maxValue);
        std::string record;
        if (auto it = body.find("record"); it != body.end()) {
            if (!it->is_string()) throw Refusal{400, "bad_request", "\"record\" must be text"};
            record = it->get<std::string>();
            if (record.size() > s_.maxRecordBytes) throw Refusal{413, "too_large", "the record is too large"};
        }
        const platform::RecordVerdict v = verified(record, value);
        if (!v.verified && s_.requireVerified) throw Refusal{403, "not_verified", "Score not verified: " + v.why};
        store_.setStatistic(user, req.matches[1], value, v.verified);
        answer(res, 200, json{{"verified", v.verified}});
    }

    /// A post's body holds a record besides the value: room for the record as JSON text (escaped newlines
    /// and quotes take two bytes) on top of the usual limit.
    size_t postBodyBytes() const { return s_.maxBodyBytes + 2 * s_.maxRecordBytes; }

    platform::RecordVerdict verified(const std::string& record, int64_t value) {
        if (record.empty()) return {false, "no record of the game came with it"};
        if (!s_.verify) return {false, "this service does not replay records"};
        {
            std::lock_guard lock(slotsMutex_);
            if (slotsTaken_ >= s_.verifySlots)
                throw Refusal{503, "busy", "the service is checking other scores; post again shortly"};
            ++slotsTaken_;
        }
        struct Release {
            Api& api;
            ~Release() {
                std::lock_guard lock(api.slotsMutex_);
                --api.slotsTaken_;
            }
        } release{*this};
        return s_.verify(record, value);
    }

    void page(const httplib::Request& req, httplib::Response& res) {
        player(req);
        const int64_t start = queryInteger(req, "start", 0, 0, 1'000'000'000);
        const int64_t max = queryInteger(req, "max", 10, 0, s_.maxPageRows + 1);
        answer(res, 200, rowsJson(store_.page(req.matches[1], start, max, std::nullopt)));
    }

    void friendsPage(const httplib::Request& req, httplib::Response& res) {
        const std::string user = player(req);
        const json body = bodyOf(req, s_.maxBodyBytes);
        const int64_t start = integerIn(body, "start", 0, 1'000'000'000);
        const int64_t max = integerIn(body, "max", 0, s_.maxPageRows + 1);
        auto it = body.find("friends");
        if (it == body.end() || !it->is_array()) throw Refusal{400, "bad_request", "\"friends\" must be a list of ids"};
        if (it->size() > s_.maxFriends) throw Refusal{400, "out_of_range", "\"friends\" is too long"};
        std::vector<std::string> among{user};
        for (const auto& f : *it) {
            if (!f.is_string()) throw Refusal{400, "bad_request", "\"friends\" must be a list of ids"};
            among.push_back(f.get<std::string>());
        }
        answer(res, 200, rowsJson(store_.page(req.matches[1], start, max, among)));
    }

    void userName(const httplib::Request& req, httplib::Response& res) {
        player(req);
        const auto name = store_.displayName(req.matches[1]);
        if (!name) throw Refusal{404, "not_found", "no such player"};
        answer(res, 200, json{{"displayName", *name}});
    }

    Store& store_;
    Settings s_;
    std::mutex slotsMutex_;
    int slotsTaken_ = 0;
};

}  // namespace

void installApi(httplib::Server& server, Store& store, Settings settings, std::function<void(const std::string&)> log) {
    auto api = std::make_shared<Api>(store, std::move(settings));
    auto route = [api](void (Api::*f)(const httplib::Request&, httplib::Response&)) {
        return api->guarded([api, f](const httplib::Request& req, httplib::Response& res) { ((*api).*f)(req, res); });
    };
    const std::string stat = "([A-Za-z0-9_]{1,64})";
    server.Post("/v1/login", route(&Api::login));
    server.Put("/v1/me/name", route(&Api::setName));
    server.Put("/v1/me/statistics/" + stat, route(&Api::setStatistic));
    server.Get("/v1/statistics/" + stat + "/page", route(&Api::page));
    server.Post("/v1/statistics/" + stat + "/friends-page", route(&Api::friendsPage));
    server.Get("/v1/users/([^/]{1,128})/name", route(&Api::userName));
    // httplib reads a body up to the largest any call takes (a post with its record); each call then holds
    // its body to its own limit.
    server.set_payload_max_length(api->postBodyBytes());
    // httplib's own refusals (no route, body too large) get the same error body as ours.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const bool tooLarge = res.status == 413;
        refuse(res, res.status, tooLarge ? "too_large" : res.status == 404 ? "not_found" : "bad_request",
               tooLarge ? "the request body is too large" : "the request cannot be served");
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_logger([log](const httplib::Request& req, const httplib::Response& res) {
        if (log) log(req.method + " " + req.path + " " + std::to_string(res.status));
    });
}

}  // namespace scores
