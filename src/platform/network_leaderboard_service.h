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
// A headless run (`dicefuse script`, the bot) plays on frames of its own, not on the clock: there the client
// hands each answer over on the frame the embedded service would (answerOnFrames: a set number of frames
// after the request), waiting for the server's answer when it has not come yet, so a script plays the same
// against either service. The window and the page take each answer on the frame after it came.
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
    /// Blocks until every request asked so far has come back (answered or failed).
    void waitIdle();
    /// From now on each answer is handed over `frames` frames (at least one) after its request, as the
    /// embedded service's are, by the pump of that frame, which waits for it when it is not back yet.
    /// Headless runs only: a frame of the window must never wait for the network.
    void answerOnFrames(int frames);
    bool answersOnFrames() const { return answerFrames_ > 0; }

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
    void startGame(const std::string& ticket, const std::string& statistic, int mode,
                   std::function<void(const std::string&, const IssuedStart&)> done) override;
    void daily(const std::string& ticket, std::function<void(const std::string&, const DailyInfo&)> done) override;
    void dailyStart(const std::string& ticket, std::function<void(const std::string&, const IssuedStart&)> done) override;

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
    std::condition_variable answered_;  // a reply came back (answerOnFrames waits on it)

    // answerOnFrames (frame-loop thread only): the frame each request still out is due on, in the order
    // they were sent, which is the order their replies come back in; and the replies taken so far.
    int answerFrames_ = 0;  // 0: each answer on the frame after it came
    std::deque<uint64_t> due_;
    std::deque<std::pair<std::function<void(const Reply&)>, Reply>> taken_;
    FrameQueue::Clock now_;
    /// Hands over the answers due on this frame, waiting for each that has not come back yet.
    void handOverDue();
    /// Logs a network module that could not be loaded, once.
    void logModuleFailure();
    std::thread worker_;
};

}  // namespace platform
