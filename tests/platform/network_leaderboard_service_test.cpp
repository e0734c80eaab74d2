// The score server's network client against a small HTTP server of the test's own: answers come on a later
// frame, on the thread that pumps; an unreachable server is an error like any other; what goes over the wire.
// The client opens the network module where the game keeps it (built beside the test executable).
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/hmac.h>

#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/network_leaderboard_service.h"
#include "platform/social_network.h"

namespace {

using nlohmann::json;
using platform::LeaderboardRow;
using platform::NetworkLeaderboardService;

// Has friends for "alice" alone, the user id the server's login answer carries, so bob and carol
// in a request show that the client looked up the player that login named.
struct Friends : platform::SocialDirectory {
    std::optional<std::string> accountOfToken(const std::string&) override { return std::nullopt; }
    std::vector<std::string> friendsOf(const std::string& id) override {
        return id == "alice" ? std::vector<std::string>{"bob", "carol"} : std::vector<std::string>{};
    }
};

// The server listens on a thread of its own, while the test body makes the client's calls and
// pumps it. What the two sides share goes through record() and requests().
class NetworkLeaderboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Post("/v1/login", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"sessionToken":"s3ss10n","userId":"alice","expiresAt":1})", "application/json");
        });
        // The rows are the same whatever start, max or friends is sent, so what the client asked
        // has to be checked on the recorded request. They carry neither a rank nor a verified
        // mark.
        server.Post("/v1/statistics/Default/friends-page", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"rows":[{"position":0,"userId":"bob","displayName":"Bob","value":9},)"
                            R"({"position":1,"userId":"alice","displayName":"Alice","value":4}]})",
                            "application/json");
        });
        // Not recorded: posts to this board do not show up in requests().
        server.Put("/v1/me/statistics/Default", [](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            res.set_content(R"({"code":"rate_limited","message":"too many requests"})", "application/json");
        });
        // A statistic whose server ranks only verified scores, and its page with one verified row.
        server.Put("/v1/me/statistics/Verified", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = 403;
            res.set_content(R"({"code":"not_verified","message":"Score not verified: the record ends with 3, not 5"})",
                            "application/json");
        });
        server.Get("/v1/statistics/Verified/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"rows":[{"position":0,"userId":"bob","displayName":"Bob","value":9,"verified":true},)"
                            R"({"position":1,"userId":"alice","displayName":"Alice","value":4,"verified":false}]})",
                            "application/json");
        });
        // The player's own row: ranked deep in a board with ties above, and a board the player has no score on.
        server.Get("/v1/me/statistics/Default", [](const httplib::Request&, httplib::Response& res) {
            // Position and rank both count from 0 and part ways on ties: at position 41 with rank
            // 39, the rows at 39, 40 and 41 share one value.
            res.set_content(R"({"row":{"position":41,"rank":39,"userId":"alice","displayName":"Alice","value":4,)"
                            R"("verified":true}})",
                            "application/json");
        });
        server.Get("/v1/me/statistics/Other", [](const httplib::Request&, httplib::Response& res) {
            // The client takes this answer for "no row" and not for a failure: playerRow hands it
            // over with an empty error and found = false.
            res.status = 404;
            res.set_content(R"({"code":"not_found","message":"no score of yours on this board"})", "application/json");
        });
        // Starts as a server might send them: the body of each names which.
        server.Post("/v1/games", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // With exceptions off, a body that is not JSON gives a discarded value instead of
            // throwing in the middle of the handler.
            const json body = json::parse(req.body, nullptr, false);
            // The good seed is 2^64 - 1, the largest a uint64_t holds, and SeedTooBig is one more.
            // Each of the other answers has a single fault: a seed that is a number and not a
            // string, no mode, a space in the game id.
            const std::map<std::string, std::string> answers = {
                {"Whole", R"({"gameId":"g-1_A","seed":"18446744073709551615","statistic":"Whole","mode":2,"daily":"",)"
                          R"("expires":"2027-02-14T08:00:00Z"})"},
                {"SeedTooBig", R"({"gameId":"g1","seed":"18446744073709551616","statistic":"SeedTooBig","mode":2})"},
                {"SeedAsNumber", R"({"gameId":"g1","seed":7,"statistic":"SeedAsNumber","mode":2})"},
                {"NoMode", R"({"gameId":"g1","seed":"7","statistic":"NoMode"})"},
                {"BadId", R"({"gameId":"g 1","seed":"7","statistic":"BadId","mode":2})"},
            };
            // at() throws for a statistic that has no entry, so a test that starts a game on a new
            // board has to add its answer above.
            res.set_content(answers.at(body.value("statistic", "Whole")), "application/json");
        });
        // The port is bound before the thread starts, so its number is known for the client's
        // address and an early connection waits in the queue instead of being turned away.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        client = std::make_unique<NetworkLeaderboardService>(log, clock, friends, "http://127.0.0.1:" + std::to_string(port));
    }
    void TearDown() override {
        // The client goes first, while the server can still answer what is under way. Then stop()
        // makes listen_after_bind() return; without it join() would wait forever.
        client.reset();
        server.stop();
        thread.join();
    }
    void record(const httplib::Request& req) {
        std::lock_guard lock(seenMutex);
        seen.push_back(req);
    }
    /// What the server was sent, in order.
    std::vector<httplib::Request> requests() {
        // The copy is made under the lock, so the caller can walk through it while the server goes
        // on recording.
        std::lock_guard lock(seenMutex);
        return seen;
    }
    /// One frame of the frame loop, after the worker has come back with everything asked.
    void frameAfterAnswers() {
        // Waiting before the frame moves keeps the tests independent of how fast the server is.
        // One call moves one frame, and an answer is handed over on a frame after the one it came
        // back in, so the tests call this twice for a round of requests.
        client->waitIdle();
        ++frame;
        client->pump();
    }
    // Gives the session ticket, or an empty string if no answer came. The callback writes to a
    // local by reference, so the frames that deliver it have to run before this returns.
    std::string login() {
        std::string ticket;
        client->loginWithSocialToken("T", "a.1.mac", [&](const std::string& e, const std::string& t) {
            EXPECT_EQ(e, "");
            ticket = t;
        });
        for (int i = 0; i < 2; ++i) frameAfterAnswers();
        return ticket;
    }

    engine::Log log;
    httplib::Server server;
    int port = 0;
    // Has to be joinable when TearDown runs; a test that joins it early puts another in its place.
    std::thread thread;
    std::mutex seenMutex;
    std::vector<httplib::Request> seen;  // written on the server's threads
    Friends friends;
    // Moves only when a test moves it, and is touched only on the test's thread.
    uint64_t frame = 0;
    platform::FrameQueue::Clock clock = [this] { return frame; };
    // Declared last, so even without the reset in TearDown it would go before the log, the friends
    // and the frame count it was given.
    std::unique_ptr<NetworkLeaderboardService> client;
};

TEST_F(NetworkLeaderboardTest, AnAnswerArrivesOnALaterFrameOnThePumpingThread) {
    bool answered = false;
    std::thread::id on;
    client->loginWithSocialToken("T", "a.1.mac", [&](const std::string& e, const std::string& ticket) {
        EXPECT_EQ(e, "");
        EXPECT_EQ(ticket, "s3ss10n");
        answered = true;
        // Kept to compare with the test's own thread below: the callback has to run inside pump(),
        // not on the worker that talked to the server.
        on = std::this_thread::get_id();
    });
    EXPECT_FALSE(answered);
    // From here on the answer is back, so the next check fails or passes by the frame rule alone
    // and not by a slow server.
    client->waitIdle();
    client->pump();  // came back during this frame: handed over on the next
    EXPECT_FALSE(answered);
    ++frame;
    client->pump();
    EXPECT_TRUE(answered);
    EXPECT_EQ(on, std::this_thread::get_id());
    const auto sent = requests();
    // Exactly one request: neither the wait nor the two pumps sent the login again.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::parse(sent[0].body)["accessToken"], "a.1.mac");
    // There is no session before the login, so none may be sent with it.
    EXPECT_FALSE(sent[0].has_header("Authorization"));
}

// A headless run's answers come on the embedded service's frames: each a set number of frames after its
// request, not before even when the server has long answered, and on that frame even when the server has
// not yet (the pump waits for it); a request made by an answer is due that many frames after it.
TEST_F(NetworkLeaderboardTest, OnFramesEachAnswerIsHandedOverThatManyFramesAfterItsRequestWaitingForIt) {
    // Set before the first request. The login is asked on frame 0 and so is due on frame 10.
    client->answerOnFrames(10);
    std::vector<std::pair<std::string, uint64_t>> answered;
    client->loginWithSocialToken("T", "a.1.mac", [&](const std::string& e, const std::string& ticket) {
        EXPECT_EQ(e, "");
        answered.emplace_back("login", frame);
        // Asked from inside the login's answer on frame 10, so it is due on frame 20, not ten
        // frames after the test began.
        client->leaderboard(ticket, "Default", true, 0, 10, [&](const std::string& e2, const std::vector<LeaderboardRow>& rows) {
            EXPECT_EQ(e2, "");
            EXPECT_EQ(rows.size(), 2u);
            answered.emplace_back("page", frame);
        });
    });
    client->waitIdle();  // the server has answered; the game hears it on its frame all the same
    // Pumps frames 1 to 9 and leaves the count at 10 for the single pump after the check. The loop
    // below does the same for 11 to 19 and leaves 20.
    for (frame = 1; frame < 10; ++frame) client->pump();
    EXPECT_TRUE(answered.empty());
    client->pump();  // frame 10: the login's answer; the page is asked now, and not waited for here
    EXPECT_EQ(answered, (std::vector<std::pair<std::string, uint64_t>>{{"login", 10}}));
    for (frame = 11; frame < 20; ++frame) client->pump();
    EXPECT_EQ(answered.size(), 1u);
    client->pump();  // frame 20, with no wait before it: the pump waits for the page
    EXPECT_EQ(answered, (std::vector<std::pair<std::string, uint64_t>>{{"login", 10}, {"page", 20}}));
}

TEST_F(NetworkLeaderboardTest, AFriendsPageSendsTheSessionAndTheFriendIds) {
    const std::string ticket = login();
    ASSERT_EQ(ticket, "s3ss10n");
    std::vector<LeaderboardRow> rows;
    // The true asks for friends only, which goes to the friends-page route and has to carry the
    // ids, as the server is not asked who the friends are.
    client->leaderboard(ticket, "Default", true, 0, 10, [&](const std::string& e, const std::vector<LeaderboardRow>& r) {
        EXPECT_EQ(e, "");
        rows = r;
    });
    for (int i = 0; i < 2; ++i) frameAfterAnswers();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].displayName, "Bob");
    EXPECT_EQ(rows[1].position, 1);
    EXPECT_EQ(rows[1].value, 4);
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 2u);
    // login() made the first request, so the page is sent[1]. The header carries the ticket that
    // the login handed out.
    EXPECT_EQ(sent[1].get_header_value("Authorization"), "Bearer s3ss10n");
    // Compared as parsed JSON: the order of the keys does not matter, but a missing or extra one
    // fails.
    EXPECT_EQ(json::parse(sent[1].body), (json{{"start", 0}, {"max", 10}, {"friends", {"bob", "carol"}}}));
}

TEST_F(NetworkLeaderboardTest, AStartComesWithItsWhole64BitSeedAndAGarbledOneIsAnError) {
    const struct {
        const char* board;
        std::string error;
    } cases[] = {
        {"Whole", ""},
        {"SeedTooBig", "the service sent no start"},
        {"SeedAsNumber", "the service sent no start"},
        {"NoMode", "the service sent no start"},
        {"BadId", "the service sent no start"},
    };
    for (const auto& c : cases) {
        // Starts as a text no answer gives, so a callback that never ran cannot pass for the empty
        // error of a success.
        std::string error = "no answer";
        platform::IssuedStart start;
        client->startGame("s3ss10n", c.board, 2, [&](const std::string& e, const platform::IssuedStart& s) {
            error = e;
            start = s;
        });
        for (int i = 0; i < 2; ++i) frameAfterAnswers();
        EXPECT_EQ(error, c.error) << c.board;
        if (c.error.empty()) {
            EXPECT_EQ(start.gameId, "g-1_A");
            EXPECT_EQ(start.seed, 18446744073709551615ull);
            EXPECT_EQ(start.board, "Whole");
            EXPECT_EQ(start.mode, 2);
        } else {
            // A start that is refused is handed over empty: SeedTooBig has a good game id, and
            // still none of it reaches the caller.
            EXPECT_EQ(start.gameId, "") << c.board;
        }
    }
    const auto sent = requests();
    // One request per case: a garbled answer is not asked for again.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].get_header_value("Authorization"), "Bearer s3ss10n");
    EXPECT_EQ(json::parse(sent[0].body), (json{{"statistic", "Whole"}, {"mode", 2}}));
}

TEST_F(NetworkLeaderboardTest, ARefusalAndAnUnreachableServerAreErrorsThatSayWhy) {
    std::string refused;
    // The call without a record. The server's own message has to end up in the error text beside
    // the status.
    client->updateStatistic("s3ss10n", "Default", 5, [&](const std::string& e) { refused = e; });
    for (int i = 0; i < 2; ++i) frameAfterAnswers();
    EXPECT_EQ(refused, "the service refused (HTTP 429: too many requests)");

    // After the join nothing listens on the port any more, while the client still has its address.
    // The empty thread is there for TearDown, whose join() would throw on a thread already joined.
    server.stop();
    thread.join();
    thread = std::thread([] {});
    std::string unreachable;
    client->updateStatistic("s3ss10n", "Default", 5, [&](const std::string& e) { unreachable = e; });
    for (int i = 0; i < 2; ++i) frameAfterAnswers();
    // Only a part of the text is looked for, as the rest is not fixed here; the whole is printed
    // if the part is missing.
    EXPECT_NE(unreachable.find("the service at http://127.0.0.1:" + std::to_string(port) + " cannot be reached"),
              std::string::npos)
        << unreachable;
}

TEST_F(NetworkLeaderboardTest, APostCarriesItsRecordAndARefusedUnverifiedScoreComesBackInTheServersWords) {
    std::string refused = "not answered";
    client->updateStatistic("s3ss10n", "Verified", 5, "dicefuse-record 1\nend 3\n",
                            [&](const std::string& e) { refused = e; });
    for (int i = 0; i < 2; ++i) frameAfterAnswers();
    // The not_verified code makes the difference: the message comes alone, without the "the
    // service refused (HTTP ...)" that the 429 gets.
    EXPECT_EQ(refused, "Score not verified: the record ends with 3, not 5");
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    // The record's line breaks have to survive the trip through JSON, or the server would be given
    // another text than the game wrote.
    EXPECT_EQ(json::parse(sent[0].body), (json{{"value", 5}, {"record", "dicefuse-record 1\nend 3\n"}}));

    std::vector<bool> marks;
    client->leaderboard("s3ss10n", "Verified", false, 0, 10, [&](const std::string& e, const std::vector<LeaderboardRow>& r) {
        EXPECT_EQ(e, "");
        // One mark per row in page order, so the marks also show that bob's did not slip to
        // alice's row.
        for (const auto& row : r) marks.push_back(row.verified);
    });
    for (int i = 0; i < 2; ++i) frameAfterAnswers();
    EXPECT_EQ(marks, (std::vector<bool>{true, false}));
}

// Without its network module the client answers every call like an unreachable server and logs why once;
// nothing is sent and nothing crashes.
TEST_F(NetworkLeaderboardTest, ThePlayersOwnRowComesWithItsRankAndAPageWithoutRanksRanksByPosition) {
    const std::string ticket = login();
    std::vector<std::string> got;
    // Folds a whole answer into one text, with the error in front, so a single comparison covers
    // error, found, name, position, rank and mark.
    auto own = [&](const std::string& e, bool found, const LeaderboardRow& r) {
        got.push_back(e + (found ? "found " : "none ") + r.displayName + " @" + std::to_string(r.position) + " #" +
                      std::to_string(r.rank) + (r.verified ? " verified" : ""));
    };
    client->playerRow(ticket, "Default", own);
    client->playerRow(ticket, "Other", own);
    frameAfterAnswers();
    frameAfterAnswers();
    // The answers keep the order of the calls. The second has no error and an untouched row, an
    // empty name and zeros, which is why two spaces follow "none".
    EXPECT_EQ(got, (std::vector<std::string>{"found Alice @41 #39 verified", "none  @0 #0"}));
    // A server from before shared ranks sends none: each row's rank is its position.
    std::vector<LeaderboardRow> rows;
    client->leaderboard(ticket, "Verified", false, 0, 10, [&](const std::string&, const std::vector<LeaderboardRow>& r) {
        rows = r;
    });
    frameAfterAnswers();
    frameAfterAnswers();
    ASSERT_EQ(rows.size(), 2u);
    // The server sent position 1 and no rank, so the 1 here can only come from the position.
    EXPECT_EQ(rows[1].rank, 1);
}

TEST(NetworkLeaderboardWithoutModule, EveryCallIsAnErrorAndTheLogSaysWhichModuleOnce) {
    engine::Log log;
    Friends friends;
    uint64_t frame = 0;
    // A path that does not exist makes the load fail on any machine. The module is opened before
    // anything is sent, so the address above is never the cause in the error.
    const std::string module = "/nonexistent/dicefuse-net.so";
    NetworkLeaderboardService client(log, [&] { return frame; }, friends, "http://127.0.0.1:1", module);
    std::vector<std::string> errors;
    client.loginWithSocialToken("T", "a.1.mac", [&](const std::string& e, const std::string& ticket) {
        errors.push_back(e);
        EXPECT_EQ(ticket, "");
    });
    client.updateStatistic("s", "Default", 5, "", [&](const std::string& e) { errors.push_back(e); });
    client.leaderboard("s", "Default", false, 0, 10, [&](const std::string& e, const std::vector<LeaderboardRow>& rows) {
        errors.push_back(e);
        EXPECT_TRUE(rows.empty());
    });
    // Per round: wait for the worker, move the frame, pump. This is what frameAfterAnswers() does
    // for the fixture's client.
    for (int i = 0; i < 2; ++i) client.waitIdle(), ++frame, client.pump();
    const std::string why = "the service at http://127.0.0.1:1 cannot be reached (the network module cannot be loaded)";
    EXPECT_EQ(errors, (std::vector<std::string>{why, why, why}));
    // Three failed calls leave one line, so a game that keeps asking does not fill the log.
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 is a "starts with": the end of the line is the loader's own text and
    // differs between systems.
    EXPECT_EQ(log.lines()[0].rfind("error: network: cannot load " + module + ": ", 0), 0u) << log.lines()[0];
}

TEST(SocialTokens, WithAKeyAndNoModuleTheLoginFailsInsteadOfHandingOutAnUnsignedToken) {
    engine::Log log;
    uint64_t frame = 0;
    platform::LocalSocialNetwork n(log, [&] { return frame; }, "", "profile");
    // The key asks for signed tokens and the missing module makes signing impossible. Both are set
    // before init().
    n.settings().tokenKey = "shared";
    n.settings().networkModule = "/nonexistent/dicefuse-net.so";
    n.init(nullptr, nullptr);
    n.putAccount("alice", "Alice");
    n.setProfileAccount("alice");
    std::optional<platform::LoginResult> result;
    n.logInWithReadPermissions({"public_profile"}, [&](const platform::LoginResult& r) { result = r; });
    // Three frames bring the login's question up; only then can answer() be given one, and the
    // result follows a frame later.
    for (int i = 0; i < 3; ++i) ++frame, n.pump();
    ASSERT_TRUE(n.answer(platform::LocalSocialNetwork::Answer::Accept));
    ++frame, n.pump();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error, "the access token cannot be signed");
    // The player accepted, so this has to come back as an error and not as a login the player
    // called off.
    EXPECT_FALSE(result->cancelled);
    EXPECT_EQ(result->userId, "");
    EXPECT_FALSE(n.isLoggedIn());
    EXPECT_EQ(n.accessToken(), "");
    EXPECT_TRUE(log.contains("error: network: cannot load /nonexistent/dicefuse-net.so: "));
}

TEST(SocialTokens, WithAKeyTheStandInSignsItsAccessTokens) {
    engine::Log log;
    uint64_t frame = 0;
    platform::LocalSocialNetwork n(log, [&] { return frame; }, "", "profile");
    n.settings().tokenKey = "shared";
    n.init(nullptr, nullptr);
    n.putAccount("alice", "Alice");
    n.setProfileAccount("alice");
    n.logInWithReadPermissions({"public_profile"}, nullptr);
    for (int i = 0; i < 3; ++i) ++frame, n.pump();
    ASSERT_TRUE(n.answer(platform::LocalSocialNetwork::Answer::Accept));
    ++frame, n.pump();
    const std::string token = n.accessToken();
    // The text before the mac has dots of its own, so only the last dot parts the two.
    const size_t macDot = token.rfind('.');
    ASSERT_NE(macDot, std::string::npos);
    const std::string text = token.substr(0, macDot);
    EXPECT_EQ(text.substr(0, 6), "alice.");
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // Worked out here with OpenSSL itself, so the token is checked against a second calculation.
    // The 6 is the length of "shared"; the mac covers everything before the last dot, without the
    // dot.
    HMAC(EVP_sha256(), "shared", 6, reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &len);
    std::string hex;
    // Two lowercase digits per byte, the high half first: 0xa3 becomes "a3". SHA-256 gives 32
    // bytes, so 64 digits.
    for (unsigned i = 0; i < len; ++i) hex += "0123456789abcdef"[mac[i] >> 4], hex += "0123456789abcdef"[mac[i] & 15];
    EXPECT_EQ(token.substr(macDot + 1), hex);
    EXPECT_EQ(n.accountOfToken(token), "alice");  // the embedded service still knows it
}

}  // namespace
