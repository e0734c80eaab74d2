#include "platform/network_leaderboard_service.h"

#include <httplib.h>

#include <cctype>

#include "platform/social_network.h"

namespace platform {

using nlohmann::json;

namespace {

/// A name as one path segment: letters, digits and '_' as they are, every other byte %-escaped.
std::string segment(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : name) {
        if (std::isalnum(c) || c == '_') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

NetworkLeaderboardService::NetworkLeaderboardService(FrameQueue::Clock frameNow, SocialDirectory& directory,
                                                     std::string url)
    : queue_(std::move(frameNow)), directory_(directory), url_(std::move(url)), worker_([this] { work(); }) {}

NetworkLeaderboardService::~NetworkLeaderboardService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void NetworkLeaderboardService::send(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void NetworkLeaderboardService::work() {
    httplib::Client client(url_);
    client.set_connection_timeout(2);
    client.set_read_timeout(5);
    client.set_write_timeout(5);
    client.set_tcp_nodelay(true);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        Reply reply = perform(&client, job);
        lock.lock();
        replies_.emplace_back(std::move(job.onReply), std::move(reply));
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

NetworkLeaderboardService::Reply NetworkLeaderboardService::perform(void* c, const Job& job) const {
    auto& client = *static_cast<httplib::Client*>(c);
    httplib::Headers headers;
    if (!job.ticket.empty()) headers.emplace("Authorization", "Bearer " + job.ticket);
    const std::string body = job.body.is_null() ? "" : job.body.dump();
    httplib::Result r = job.method == "GET"  ? client.Get(job.path.c_str(), headers)
                        : job.method == "PUT" ? client.Put(job.path.c_str(), headers, body, "application/json")
                                              : client.Post(job.path.c_str(), headers, body, "application/json");
    if (!r) return {"the service at " + url_ + " cannot be reached (" + httplib::to_string(r.error()) + ")", nullptr, "", ""};
    json answer = json::parse(r->body, nullptr, false);
    if (r->status / 100 == 2) return {"", answer.is_discarded() ? json::object() : answer, "", ""};
    std::string why = "HTTP " + std::to_string(r->status), code, message;
    if (answer.is_object() && answer.contains("message") && answer["message"].is_string()) {
        message = answer["message"].get<std::string>();
        why += ": " + message;
    }
    if (answer.is_object() && answer.contains("code") && answer["code"].is_string()) code = answer["code"].get<std::string>();
    return {"the service refused (" + why + ")", nullptr, code, message};
}

void NetworkLeaderboardService::pump() {
    decltype(replies_) arrived;
    {
        std::lock_guard lock(mutex_);
        arrived.swap(replies_);
    }
    // An answer that came in during this frame is handed over on the next one, never inside the call that
    // asked for it.
    for (auto& [onReply, reply] : arrived)
        queue_.after(1, [onReply = std::move(onReply), reply = std::move(reply)] { onReply(reply); });
    queue_.pump();
}

void NetworkLeaderboardService::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void NetworkLeaderboardService::loginWithSocialToken(const std::string& titleId, const std::string& accessToken,
                                                     std::function<void(const std::string&, const std::string&)> done) {
    if (titleId.empty()) {
        queue_.after(1, [done] { done("no title id", ""); });
        return;
    }
    send({"POST", "/v1/login", "", json{{"accessToken", accessToken}}, [this, done](const Reply& r) {
              std::string ticket;
              if (r.error.empty() && r.body.contains("sessionToken") && r.body["sessionToken"].is_string()) {
                  ticket = r.body["sessionToken"].get<std::string>();
                  players_[ticket] = r.body.value("userId", "");
              }
              if (done) done(r.error.empty() && ticket.empty() ? "the service sent no session" : r.error, ticket);
          }});
}

void NetworkLeaderboardService::updateDisplayName(const std::string& ticket, const std::string& name, Done done) {
    send({"PUT", "/v1/me/name", ticket, json{{"displayName", name}}, [done](const Reply& r) {
              if (done) done(r.error);
          }});
}

void NetworkLeaderboardService::updateStatistic(const std::string& ticket, const std::string& statistic, int value,
                                                const std::string& record, Done done) {
    json body{{"value", value}};
    if (!record.empty()) body["record"] = record;
    send({"PUT", "/v1/me/statistics/" + segment(statistic), ticket, std::move(body), [done](const Reply& r) {
              if (!done) return;
              // A score the server would not rank unverified comes back in the server's own words, which
              // the game shows to the player.
              done(r.code == "not_verified" ? r.message : r.error);
          }});
}

void NetworkLeaderboardService::leaderboard(
    const std::string& ticket, const std::string& statistic, bool friendsOnly, int start, int maxCount,
    std::function<void(const std::string&, const std::vector<LeaderboardRow>&)> done) {
    auto onReply = [done](const Reply& r) {
        std::vector<LeaderboardRow> rows;
        std::string error = r.error;
        if (error.empty()) {
            const json& list = r.body.contains("rows") ? r.body["rows"] : json();
            if (!list.is_array()) error = "the service sent no rows";
            for (const json& row : list.is_array() ? list : json::array()) {
                if (!row.is_object()) continue;
                rows.push_back({row.value("position", 0), row.value("displayName", ""), row.value("value", 0),
                                row.value("verified", false)});
            }
        }
        if (!error.empty()) rows.clear();
        if (done) done(error, rows);
    };
    const std::string base = "/v1/statistics/" + segment(statistic);
    if (!friendsOnly) {
        send({"GET", base + "/page?start=" + std::to_string(std::max(start, 0)) + "&max=" + std::to_string(std::max(maxCount, 0)),
              ticket, nullptr, onReply});
        return;
    }
    auto it = players_.find(ticket);
    const std::vector<std::string> friends = it == players_.end() ? std::vector<std::string>{} : directory_.friendsOf(it->second);
    send({"POST", base + "/friends-page", ticket,
          json{{"start", std::max(start, 0)}, {"max", std::max(maxCount, 0)}, {"friends", friends}}, onReply});
}

}  // namespace platform
