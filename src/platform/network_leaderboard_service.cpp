/*
 * Turns leaderboard calls into HTTP requests with JSON bodies and hands the answers to the
 * callers' callbacks from pump(). send() queues a job; a worker thread, or answerQueued() where
 * there are no threads, takes the jobs one at a time in the order asked and queues the replies.
 * Those two queues are shared under mutex_, while callbacks, deadlines and the ticket table stay
 * on the frame-loop thread. A reply is handed over the frame after pump() collects it, or, once
 * answerOnFrames() has been called, a set number of frames after its request.
 */
#include "platform/network_leaderboard_service.h"

#include <algorithm>
#include <cctype>

#include "engine/log.h"
#include "engine/threads.h"
#include "net/net_module.h"
#if defined(__EMSCRIPTEN__)
#include "net/web_fetch.h"
#endif
#include "platform/social_network.h"

namespace platform {

using nlohmann::json;

namespace {

/// A name as one path segment: letters, digits and '_' as they are, every other byte %-escaped.
std::string segment(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: a negative char would be invalid for isalnum and would index
    // outside `hex`. A space (0x20) becomes "%20", since 0x20 >> 4 is 2 and 0x20 & 15 is 0.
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

/// A row as the server sends it; a server from before shared ranks sends none, and its rank is its position.
platform::LeaderboardRow rowOf(const json& row) {
    // Callers check that `row` is an object first, because value() throws on other JSON types.
    // `total` is not read, so it stays 0, meaning the service does not say.
    const int position = row.value("position", 0);
    return {position, row.value("displayName", ""), row.value("value", 0), row.value("verified", false),
            row.value("rank", position)};
}

}  // namespace

// `frameNow` is copied into queue_ and then moved into now_. Members are initialised in the order
// they are declared, so now_ has to stay declared after queue_.
NetworkLeaderboardService::NetworkLeaderboardService(engine::Log& log, FrameQueue::Clock frameNow,
                                                     SocialDirectory& directory, std::string url,
                                                     std::string modulePath)
    : log_(log),
      queue_(frameNow),
      directory_(directory),
      url_(std::move(url)),
      modulePath_(std::move(modulePath)),
      now_(std::move(frameNow)) {
    // Started in the body, when the members work() uses are already built.
    if constexpr (engine::kHaveThreads) worker_ = std::thread([this] { work(); });
}

NetworkLeaderboardService::~NetworkLeaderboardService() {
    {
        // Set under the lock, so the worker cannot test the flag, miss the change and then sleep
        // through the notify.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A request under way is finished before the join returns; jobs still queued are dropped and
    // their callbacks do not run.
    if (worker_.joinable()) worker_.join();
}

void NetworkLeaderboardService::send(Job job) {
    // One deadline per job, in the same order as the jobs, which is how handOverDue() pairs them
    // with replies. With 10 answer frames, a request made on frame 100 is due on frame 110.
    if (answerFrames_ > 0) due_.push_back(now_() + uint64_t(answerFrames_));
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void NetworkLeaderboardService::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // The job has left jobs_ but has no reply yet; without this flag waitIdle() would take the
        // empty queue for idle.
        busy_ = true;
        // Unlocked during the network call, so send() and pump() do not wait for the server.
        lock.unlock();
        Reply reply = answer(job);
        lock.lock();
        replies_.emplace_back(std::move(job.onReply), std::move(reply));
        busy_ = false;
        answered_.notify_all();
        if (jobs_.empty()) idle_.notify_all();
    }
}

void NetworkLeaderboardService::answerQueued() {
#if defined(__EMSCRIPTEN__)
    // One request under way at a time, in the order asked, as the native worker sends them; each pump looks
    // whether its answer has come and, once it has, starts the next.
    std::unique_lock lock(mutex_);
    for (;;) {
        // On a fresh fetch the loop comes straight back here, so one that is already answered is
        // taken in within the same call.
        if (fetching_) {
            lock.unlock();
            const std::optional<net::Response>& r = fetching_->poll();
            if (!r) return;  // still under way: a later frame looks again
            Reply reply = replyOf(*r);
            lock.lock();
            replies_.emplace_back(std::move(fetchingJob_.onReply), std::move(reply));
            // Only now, because `r` refers to the result held inside the fetch.
            fetching_.reset();
        }
        if (jobs_.empty()) return;
        fetchingJob_ = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        fetching_ = std::make_unique<net::WebFetch>(url_, requestOf(fetchingJob_), kConnectSeconds + kIoSeconds);
        lock.lock();
    }
#else
    std::unique_lock lock(mutex_);
    while (!jobs_.empty()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        Reply reply = answer(job);
        lock.lock();
        replies_.emplace_back(std::move(job.onReply), std::move(reply));
    }
#endif
}

// The module and client are opened on the first job, by whichever thread answers jobs. That thread
// alone uses opened_, client_ and unusable_, so they need no lock; moduleFailure_ does, as the
// frame loop collects it for the log.
NetworkLeaderboardService::Reply NetworkLeaderboardService::answer(const Job& job) {
    if (!opened_) {
        opened_ = true;
        const net::Module& module = net::Module::game(modulePath_);
        client_ = module.client(url_, kConnectSeconds, kIoSeconds);
        if (!module.ok()) {
            unusable_ = "the network module cannot be loaded";
            std::lock_guard failure(mutex_);
            moduleFailure_ = module.error();
        } else if (!client_) {
            unusable_ = "the address cannot be used";
        }
    }
    return perform(client_.get(), unusable_, job);
}

NetworkLeaderboardService::Reply NetworkLeaderboardService::perform(net::Client* client, const std::string& unusable,
                                                                    const Job& job) const {
    if (!client) return {"the service at " + url_ + " cannot be reached (" + unusable + ")", nullptr, "", ""};
    return replyOf(client->send(requestOf(job)));
}

net::Request NetworkLeaderboardService::requestOf(const Job& job) const {
    // A null body, as the GET requests pass, is sent as an empty string rather than the text
    // "null".
    net::Request request{job.method, job.path, {}, job.body.is_null() ? "" : job.body.dump(), "application/json"};
    if (!job.ticket.empty()) request.headers.emplace_back("Authorization", "Bearer " + job.ticket);
    return request;
}

// Sorts a response into no connection, success or refusal. A 403 with code "not_verified" and
// message "X" gives the error "the service refused (HTTP 403: X)", with "not_verified" and "X"
// kept apart for callers that treat some refusals differently.
NetworkLeaderboardService::Reply NetworkLeaderboardService::replyOf(const net::Response& r) const {
    if (!r.error.empty()) return {"the service at " + url_ + " cannot be reached (" + r.error + ")", nullptr, "", ""};
    json answer = json::parse(r.body, nullptr, false);
    // Any status from 200 to 299 counts. A body that is not JSON becomes an empty object, so
    // callers find their field absent and report that themselves.
    if (r.status / 100 == 2) return {"", answer.is_discarded() ? json::object() : answer, "", ""};
    std::string why = "HTTP " + std::to_string(r.status), code, message;
    if (answer.is_object() && answer.contains("message") && answer["message"].is_string()) {
        message = answer["message"].get<std::string>();
        why += ": " + message;
    }
    if (answer.is_object() && answer.contains("code") && answer["code"].is_string()) code = answer["code"].get<std::string>();
    return {"the service refused (" + why + ")", nullptr, code, message};
}

void NetworkLeaderboardService::logModuleFailure() {
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        // The swap empties the shared text, so a failure is logged once.
        failure.swap(moduleFailure_);
    }
    if (!failure.empty()) log_.error("network: " + failure);
}

// Call it before the first request: earlier jobs have no entry in due_, and their replies would be
// matched to later deadlines. Zero or less becomes 1, so an answer still comes on a later frame.
void NetworkLeaderboardService::answerOnFrames(int frames) { answerFrames_ = std::max(frames, 1); }

void NetworkLeaderboardService::handOverDue() {
    // Read once: a request made by a callback is due at least one frame after this value, so the
    // loop ends.
    const uint64_t now = now_();
    while (!due_.empty() && due_.front() <= now) {
        if (taken_.empty()) {
            if constexpr (!engine::kHaveThreads) {
                // Under node a fetch is answered before it returns: this takes the reply in.
                answerQueued();
                std::lock_guard lock(mutex_);
                for (auto& r : replies_) taken_.push_back(std::move(r));
                replies_.clear();
            } else {
                std::unique_lock lock(mutex_);
                // Blocks the frame until a reply is in, which keeps the answer on its frame when
                // the server is slow. It cannot wait for nothing, since a deadline with taken_
                // empty means a job still queued, under way or just answered.
                answered_.wait(lock, [this] { return !replies_.empty(); });
                // Takes all replies, including those not due yet. With deadlines 110, 110 and 112
                // and three replies in, two are delivered on frame 110 and the third waits in
                // taken_.
                for (auto& r : replies_) taken_.push_back(std::move(r));
                replies_.clear();
            }
            logModuleFailure();
            if (taken_.empty()) return;  // nothing came back (a page's fetch still under way): a later frame
        }
        auto [onReply, reply] = std::move(taken_.front());
        taken_.pop_front();
        due_.pop_front();
        // The answer may ask again: that request is due frames from now, behind the ones still out.
        onReply(reply);
    }
}

void NetworkLeaderboardService::pump() {
    if (answerFrames_ > 0) {
        handOverDue();
        logModuleFailure();
        // Answers made without the server, such as a login without a title id, come through this
        // queue in both modes.
        queue_.pump();
        return;
    }
    if constexpr (!engine::kHaveThreads) answerQueued();
    decltype(replies_) arrived;
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so the lock is held briefly.
        arrived.swap(replies_);
        failure.swap(moduleFailure_);
    }
    if (!failure.empty()) log_.error("network: " + failure);
    // An answer that came in during this frame is handed over on the next one, never inside the call that
    // asked for it.
    for (auto& [onReply, reply] : arrived)
        queue_.after(1, [onReply = std::move(onReply), reply = std::move(reply)] { onReply(reply); });
    queue_.pump();
}

// Waits until requests are answered, not delivered: the callbacks still need pump(). Without
// threads it makes one pass of answerQueued(), which in a browser can return with a fetch under
// way.
void NetworkLeaderboardService::waitIdle() {
    if constexpr (!engine::kHaveThreads) return answerQueued();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void NetworkLeaderboardService::loginWithSocialToken(const std::string& titleId, const std::string& accessToken,
                                                     std::function<void(const std::string&, const std::string&)> done) {
    // Only checked here, not sent. The refusal goes through the queue so that `done` is not called
    // inside this call.
    if (titleId.empty()) {
        queue_.after(std::max(answerFrames_, 1), [done] { done("no title id", ""); });
        return;
    }
    send({"POST", "/v1/login", "", json{{"accessToken", accessToken}}, [this, done](const Reply& r) {
              std::string ticket;
              if (r.error.empty() && r.body.contains("sessionToken") && r.body["sessionToken"].is_string()) {
                  ticket = r.body["sessionToken"].get<std::string>();
                  // Remembers whose ticket this is, for leaderboard() to look up the player's
                  // friends. It runs from pump(), so players_ needs no lock.
                  players_[ticket] = r.body.value("userId", "");
              }
              // A success without a session token is turned into an error, so an empty ticket does
              // not pass for a login.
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
            // The contains() test is required: [] on a const object with a missing key is
            // undefined.
            const json& list = r.body.contains("rows") ? r.body["rows"] : json();
            if (!list.is_array()) error = "the service sent no rows";
            for (const json& row : list.is_array() ? list : json::array())
                if (row.is_object()) rows.push_back(rowOf(row));
        }
        if (!error.empty()) rows.clear();
        if (done) done(error, rows);
    };
    const std::string base = "/v1/statistics/" + segment(statistic);
    if (!friendsOnly) {
        // Negative values are raised to 0 before they reach the server.
        send({"GET", base + "/page?start=" + std::to_string(std::max(start, 0)) + "&max=" + std::to_string(std::max(maxCount, 0)),
              ticket, nullptr, onReply});
        return;
    }
    auto it = players_.find(ticket);
    // The friends are read when the page is asked for and travel in the body, hence a POST. A
    // ticket not from a login here gives an empty list, and the request is still sent.
    const std::vector<std::string> friends = it == players_.end() ? std::vector<std::string>{} : directory_.friendsOf(it->second);
    send({"POST", base + "/friends-page", ticket,
          json{{"start", std::max(start, 0)}, {"max", std::max(maxCount, 0)}, {"friends", friends}}, onReply});
}

void NetworkLeaderboardService::playerRow(const std::string& ticket, const std::string& statistic,
                                          std::function<void(const std::string&, bool, const LeaderboardRow&)> done) {
    send({"GET", "/v1/me/statistics/" + segment(statistic), ticket, nullptr, [done](const Reply& r) {
              if (!done) return;
              // No score of the player's on the board is an answer, not a failure.
              if (r.code == "not_found") return done("", false, LeaderboardRow{});
              const bool found = r.error.empty() && r.body.contains("row") && r.body["row"].is_object();
              if (!r.error.empty() || !found) return done(r.error.empty() ? "the service sent no row" : r.error, false, {});
              done("", true, rowOf(r.body["row"]));
          }});
}

// The score server's starts and days are not spoken to yet: each call answers as a service without them,
// on a later frame, so the game plays its practice game instead.
void NetworkLeaderboardService::startGame(const std::string&, const std::string&, int,
                                          std::function<void(const std::string&, const IssuedStart&)> done) {
    // Bypasses send(), so it adds no deadline to due_ and answers after one frame even when
    // answerOnFrames() is in use.
    queue_.after(1, [done] {
        if (done) done("not supported", {});
    });
}

void NetworkLeaderboardService::daily(const std::string&, std::function<void(const std::string&, const DailyInfo&)> done) {
    queue_.after(1, [done] {
        if (done) done("not supported", {});
    });
}

void NetworkLeaderboardService::dailyStart(const std::string&,
                                           std::function<void(const std::string&, const IssuedStart&)> done) {
    queue_.after(1, [done] {
        if (done) done("not supported", {});
    });
}

}  // namespace platform
