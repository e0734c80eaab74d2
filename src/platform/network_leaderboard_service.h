#pragma once
// The leaderboard service as a client of our score server (dicefuse-scores, server/): the same calls as the
// embedded service, sent over HTTP with JSON bodies. Requests never run on the frame loop: one worker
// thread sends them in order (with connect and read timeouts) and their answers wait for the frame-loop
// thread, which delivers them on a later frame from pump(). A server that cannot be reached answers an
// error like any other, so the game plays on and the client logs one line for it.
//
// A build without threads (engine/threads.h: the WebAssembly one, which has no network module either) has
// no worker: its requests go through the host's fetch (net/web_fetch.h), one at a time in order, started and
// looked at from pump() and waitIdle() on the frame-loop thread; their answers still wait for a later frame.
// In a browser a frame never waits for one (waitIdle() cannot block there: it only looks); under node the
// fetch is answered before it returns, so a scripted run counts its frames as the native one does.
//
// HTTP goes through the network module (net/net_module.h), opened by the worker at the first request, so
// a game asks for cpp-httplib and OpenSSL only once it talks to the server. A module that cannot be loaded
// makes every request fail like an unreachable server, and the client logs one line for it.
//
// The session token the server hands out is the ticket; it goes in the Authorization header and nowhere
// else, and is never logged.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/leaderboard_service.h"

namespace engine {
class Log;
}
namespace net {
class Client;
class WebFetch;
struct Request;
struct Response;
}

namespace platform {

class NetworkLeaderboardService : public LeaderboardService {
public:
    /// `url`: "http://host:port" or "https://host:port". `directory` names the player's friends for a
    /// friends page. `modulePath` empty: the network module where the game keeps it.
    NetworkLeaderboardService(engine::Log& log, FrameQueue::Clock frameNow, SocialDirectory& directory, std::string url,
                              std::string modulePath = "");
    ~NetworkLeaderboardService() override;

    /// Delivers the answers that came back, each on a frame after the one it arrived in; logs a network
    /// module that could not be loaded.
    void pump();
    /// Blocks until every request asked so far has come back (answered or failed); a scripted run calls it
    /// between frames so its frames count the same whatever the network's speed.
    void waitIdle();

    void loginWithSocialToken(const std::string& titleId, const std::string& accessToken,
                              std::function<void(const std::string&, const std::string&)> done) override;
    void updateDisplayName(const std::string& ticket, const std::string& name, Done done) override;
    using LeaderboardService::updateStatistic;
    void updateStatistic(const std::string& ticket, const std::string& statistic, int value, const std::string& record,
                         Done done) override;
    void leaderboard(const std::string& ticket, const std::string& statistic, bool friendsOnly, int start, int maxCount,
                     std::function<void(const std::string&, const std::vector<LeaderboardRow>&)> done) override;
    void playerRow(const std::string& ticket, const std::string& statistic,
                   std::function<void(const std::string&, bool, const LeaderboardRow&)> done) override;

private:
    /// What came back: `error` empty means a 2xx answer whose body is `body`; a refusal the server explained
    /// also has its error `code` and `message`.
    struct Reply {
        std::string error;
        nlohmann::json body;
        std::string code, message;
    };
    struct Job {
        std::string method, path, ticket;
        nlohmann::json body;  // null: no body
        std::function<void(const Reply&)> onReply;
    };
    void send(Job job);
    /// The worker thread: answers the jobs in order until the service goes.
    void work();
    /// Without threads: answers every queued job on the calling thread.
    void answerQueued();
    /// Opens the module and the client at the first job, then performs it. One thread at a time: the worker,
    /// or (without threads) the frame loop.
    Reply answer(const Job& job);
    /// `client` null: the module or the url cannot be used, for the reason `unusable`.
    Reply perform(net::Client* client, const std::string& unusable, const Job& job) const;
    /// The request a job sends (JSON body, the ticket as a bearer token), and the reply its answer makes.
    net::Request requestOf(const Job& job) const;
    Reply replyOf(const net::Response& response) const;

    static constexpr int kConnectSeconds = 2, kIoSeconds = 5;

    engine::Log& log_;
    FrameQueue queue_;
    SocialDirectory& directory_;
    const std::string url_;
    const std::string modulePath_;
    std::map<std::string, std::string> players_;  // ticket -> social user id (frame-loop thread only)

    // The thread that answers the jobs only.
    std::unique_ptr<net::Client> client_;
    std::string unusable_;  // why there is no client, once the first job has looked
    bool opened_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<std::pair<std::function<void(const Reply&)>, Reply>> replies_;
    std::string moduleFailure_;  // why the module could not be loaded, until pump() logs it
#if defined(__EMSCRIPTEN__)
    // The request under way through fetch, and its job.
    std::unique_ptr<net::WebFetch> fetching_;
    Job fetchingJob_;
#endif
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform
