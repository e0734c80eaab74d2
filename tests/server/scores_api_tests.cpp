// The score server's API against a real PostgreSQL (tests/server/postgres.sh starts it; its connection
// string is in the file $DF_PG_CONN_FILE). Each test gets a database of its own and a service in-process
// with its clock in the test's hands.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <pqxx/pqxx>
#include <thread>

#include <nlohmann/json.hpp>

#include "replay/played_record.h"
#include "replay/record_replay.h"
#include "scores_api.h"
#include "scores_store.h"
#include "security.h"

namespace {

using nlohmann::json;

const char* kKey = "test-social-key";

std::string baseConn() {
    const char* file = std::getenv("DF_PG_CONN_FILE");
    if (!file) return "";
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

/// A social network access token as our stand-in signs it.
std::string accessToken(const std::string& user, int64_t expiry, const std::string& key = kKey) {
    const std::string text = user + "." + std::to_string(expiry);
    return text + "." + scores::hmacSha256Hex(key, text);
}

/// One service on `store`, listening on a free loopback port until destroyed.
struct Running {
    Running(scores::Store& store, scores::Settings s) {
        scores::installApi(server, store, std::move(s), nullptr);
        port = server.bind_to_any_port("127.0.0.1");
        // Bound already: a request made before the loop runs waits in the listen queue.
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~Running() {
        server.stop();
        thread.join();
    }
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

class ScoresApi : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string base = baseConn();
        ASSERT_FALSE(base.empty()) << "no PostgreSQL for the service tests: DF_PG_CONN_FILE is not set "
                                      "(ctest starts one with tests/server/postgres.sh)";
        dbName = "t_" + scores::newSessionToken().substr(0, 16);
        pqxx::connection admin(base);
        pqxx::nontransaction(admin).exec("CREATE DATABASE " + dbName);
        conn = base + " dbname=" + dbName;  // a later keyword wins in a libpq connection string
        store = std::make_unique<scores::Store>(conn);
        store->migrate();
        settings.socialKey = kKey;
        settings.clock = [this] { return now; };
        settings.rateLimit = 1000;
    }
    void TearDown() override {
        service.reset();
        store.reset();
        if (dbName.empty() || baseConn().empty()) return;
        pqxx::connection admin(baseConn());
        pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + dbName + " WITH (FORCE)");
    }
    void start() { service = std::make_unique<Running>(*store, settings); }

    struct Answer {
        int status;
        json body;
    };
    Answer call(const std::string& method, const std::string& path, const std::string& session = "",
                const json& body = nullptr, int port = 0) {
        httplib::Client c("127.0.0.1", port ? port : service->port);
        httplib::Headers h;
        if (!session.empty()) h.emplace("Authorization", "Bearer " + session);
        const std::string text = body.is_null() ? "" : body.dump();
        auto r = method == "GET"   ? c.Get(path.c_str(), h)
                 : method == "PUT" ? c.Put(path.c_str(), h, text, "application/json")
                                   : c.Post(path.c_str(), h, text, "application/json");
        if (!r) return {0, nullptr};
        return {r->status, json::parse(r->body, nullptr, false)};
    }
    /// Logs the user in (named as their id) and answers the session token.
    std::string login(const std::string& user, int port = 0) {
        auto a = call("POST", "/v1/login", "", json{{"accessToken", accessToken(user, now + 3600)}}, port);
        EXPECT_EQ(a.status, 200) << a.body.dump();
        const std::string token = a.body.value("sessionToken", "");
        if (!token.empty()) {
            EXPECT_EQ(call("PUT", "/v1/me/name", token, json{{"displayName", user}}, port).status, 200);
        }
        return token;
    }
    void post(const std::string& session, int64_t value, const std::string& statistic = "Default") {
        auto a = call("PUT", "/v1/me/statistics/" + statistic, session, json{{"value", value}});
        ASSERT_EQ(a.status, 200) << a.body.dump();
    }
    /// "name:value" for each row, in order; the positions must count up from `start`.
    std::vector<std::string> names(const Answer& a, int64_t start) {
        std::vector<std::string> out;
        EXPECT_EQ(a.status, 200) << a.body.dump();
        if (!a.body.is_object() || !a.body.contains("rows")) return out;
        for (const auto& r : a.body["rows"]) {
            EXPECT_EQ(r["position"].get<int64_t>(), start++);
            out.push_back(r["displayName"].get<std::string>() + ":" + std::to_string(r["value"].get<int64_t>()));
        }
        return out;
    }

    int64_t now = 1'800'000'000;
    std::string dbName, conn;
    scores::Settings settings;
    std::unique_ptr<scores::Store> store;
    std::unique_ptr<Running> service;
};

TEST_F(ScoresApi, MigratesAnEmptyDatabaseAndASecondStartKeepsIt) {
    const std::string fresh = conn + "_2";
    {
        pqxx::connection admin(baseConn());
        pqxx::nontransaction(admin).exec("CREATE DATABASE " + dbName + "_2");
    }
    {
        scores::Store first(fresh);
        EXPECT_EQ(first.schemaVersion(), 0);
        EXPECT_EQ(first.migrate(), scores::Store::latestVersion());
        EXPECT_EQ(first.schemaVersion(), scores::Store::latestVersion());
        first.openSession("alice", scores::sha256Hex("s"), now + 10, now);
        first.setStatistic("alice", "Default", 17);
    }
    {
        scores::Store second(fresh);
        EXPECT_EQ(second.migrate(), scores::Store::latestVersion());
        EXPECT_EQ(second.page("Default", 0, 10, std::nullopt).at(0).value, 17);
        EXPECT_EQ(second.sessionUser(scores::sha256Hex("s"), now), "alice");
        pqxx::connection c(fresh);
        EXPECT_EQ(pqxx::work(c).exec("SELECT count(*) FROM schema_version")[0][0].as<int>(), 1);
    }
    pqxx::connection admin(baseConn());
    pqxx::nontransaction(admin).exec("DROP DATABASE " + dbName + "_2 WITH (FORCE)");
}

TEST_F(ScoresApi, LoginBelievesOnlyASignedUnexpiredAccessToken) {
    start();
    const std::string good = accessToken("alice", now + 60);
    const struct {
        const char* what;
        json body;
        int status;
    } cases[] = {
        {"signed", json{{"accessToken", good}}, 200},
        {"no token", json::object(), 400},
        {"a bare user id", json{{"accessToken", "alice"}}, 401},
        {"another key", json{{"accessToken", accessToken("alice", now + 60, "other key")}}, 401},
        {"a changed user", json{{"accessToken", "bob" + good.substr(5)}}, 401},
        {"expired", json{{"accessToken", accessToken("alice", now)}}, 401},
        {"a changed expiry", json{{"accessToken", "alice.9" + good.substr(6)}}, 401},
    };
    for (const auto& c : cases) {
        auto a = call("POST", "/v1/login", "", c.body);
        EXPECT_EQ(a.status, c.status) << c.what;
        if (c.status == 200) {
            EXPECT_EQ(a.body["userId"], "alice");
            EXPECT_EQ(a.body["sessionToken"].get<std::string>().size(), 64u);  // 256 random bits
        } else {
            EXPECT_TRUE(a.body.contains("code") && a.body.contains("message")) << c.what << ": " << a.body.dump();
        }
    }
}

TEST_F(ScoresApi, EveryCallChecksTheSessionTokenWhichIsStoredOnlyAsItsHash) {
    settings.sessionSeconds = 100;
    start();
    const std::string session = login("alice");
    EXPECT_EQ(call("GET", "/v1/statistics/Default/page", session).status, 200);
    for (const std::string& bad : {std::string(), std::string("wrong"), session.substr(1) + "0"}) {
        EXPECT_EQ(call("GET", "/v1/statistics/Default/page", bad).status, 401) << bad;
        EXPECT_EQ(call("PUT", "/v1/me/statistics/Default", bad, json{{"value", 1}}).status, 401) << bad;
        EXPECT_EQ(call("PUT", "/v1/me/name", bad, json{{"displayName", "x"}}).status, 401) << bad;
        EXPECT_EQ(call("GET", "/v1/users/alice/name", bad).status, 401) << bad;
    }
    pqxx::connection c(conn);
    const auto stored = pqxx::work(c).exec("SELECT token_hash FROM sessions")[0][0].as<std::string>();
    EXPECT_NE(stored, session);
    EXPECT_EQ(stored, scores::sha256Hex(session));

    now += 99;
    EXPECT_EQ(call("GET", "/v1/statistics/Default/page", session).status, 200);
    now += 1;
    auto expired = call("GET", "/v1/statistics/Default/page", session);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.body["code"], "unauthorized");
}

TEST_F(ScoresApi, APlayerChangesOnlyTheirOwnRows) {
    start();
    const std::string alice = login("alice"), bob = login("bob");
    post(bob, 50);
    // Naming another player in the body changes nothing of theirs: the session says who posts.
    ASSERT_EQ(call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 7}, {"userId", "bob"}}).status, 200);
    ASSERT_EQ(call("PUT", "/v1/me/name", alice, json{{"displayName", "Mallory"}, {"userId", "bob"}}).status, 200);
    EXPECT_EQ(names(call("GET", "/v1/statistics/Default/page", alice), 0),
              (std::vector<std::string>{"bob:50", "Mallory:7"}));
    EXPECT_EQ(call("GET", "/v1/users/bob/name", alice).body["displayName"], "bob");
    EXPECT_EQ(call("GET", "/v1/users/nobody/name", alice).status, 404);
}

TEST_F(ScoresApi, ValuesMustBeWholeNonNegativeAndBelowTheBound) {
    settings.maxValue = 1000;
    start();
    const std::string s = login("alice");
    const struct {
        json value;
        int status;
    } cases[] = {{0, 200}, {999, 200}, {1000, 400}, {-1, 400}, {1.5, 400}, {"7", 400}, {true, 400},
                 {json(uint64_t(1) << 63), 400}, {nullptr, 400}};
    for (const auto& c : cases)
        EXPECT_EQ(call("PUT", "/v1/me/statistics/Default", s, json{{"value", c.value}}).status, c.status) << c.value;
    EXPECT_EQ(names(call("GET", "/v1/statistics/Default/page", s), 0), (std::vector<std::string>{"alice:999"}));
    EXPECT_EQ(call("PUT", "/v1/me/statistics/Default", s, "not an object").status, 400);
    EXPECT_EQ(call("GET", "/v1/statistics/Default/page?max=101", s).status, 400);
    EXPECT_EQ(call("GET", "/v1/statistics/Default/page?start=-1", s).status, 400);
}

TEST_F(ScoresApi, ABodyOverTheLimitIsRefused) {
    settings.maxBodyBytes = 256;
    start();
    const std::string s = login("alice");
    auto a = call("PUT", "/v1/me/name", s, json{{"displayName", std::string(300, 'a')}});
    EXPECT_EQ(a.status, 413);
    EXPECT_EQ(a.body["code"], "too_large");
    EXPECT_EQ(call("GET", "/v1/users/alice/name", s).body["displayName"], "alice");
}

TEST_F(ScoresApi, ThePerPlayerRateLimitIsSharedByEveryCopyOfTheService) {
    settings.rateLimit = 6;  // login and naming take two of them
    settings.rateWindowSeconds = 60;
    now = 1'800'000'040;     // 20 seconds before the next window
    start();
    Running copy(*store, settings);
    const std::string alice = login("alice");
    const std::string bob = login("bob", copy.port);
    // Four more of alice's requests, alternating between the copies: all counted in one window.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(call("PUT", "/v1/me/statistics/Default", alice, json{{"value", i}}, i % 2 ? copy.port : 0).status, 200);
    auto limited = call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 9}}, copy.port);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body["code"], "rate_limited");
    EXPECT_EQ(call("PUT", "/v1/me/statistics/Default", bob, json{{"value", 1}}).status, 200);  // bob has his own
    now += 20;
    EXPECT_EQ(call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 9}}).status, 200);
}

TEST_F(ScoresApi, PagesRankEveryoneOrThePlayerAndTheirFriends) {
    start();
    const std::vector<std::pair<std::string, int>> players = {{"ann", 40}, {"ben", 90}, {"cat", 40}, {"dan", 10},
                                                              {"eve", 70}, {"fay", 0}};
    std::map<std::string, std::string> session;
    for (const auto& [name, value] : players) {
        session[name] = login(name);
        post(session[name], value);
    }
    login("gus");  // logged in, never posted: on no page
    const std::string& dan = session["dan"];
    const struct {
        const char* path;
        std::vector<std::string> rows;
        int64_t start;
    } global[] = {
        {"/v1/statistics/Default/page?start=0&max=10", {"ben:90", "eve:70", "ann:40", "cat:40", "dan:10", "fay:0"}, 0},
        {"/v1/statistics/Default/page?start=0&max=2", {"ben:90", "eve:70"}, 0},
        {"/v1/statistics/Default/page?start=2&max=2", {"ann:40", "cat:40"}, 2},
        {"/v1/statistics/Default/page?start=5&max=2", {"fay:0"}, 5},
        {"/v1/statistics/Default/page?start=6&max=2", {}, 6},
        {"/v1/statistics/Other/page", {}, 0},
    };
    for (const auto& c : global) EXPECT_EQ(names(call("GET", c.path, dan), c.start), c.rows) << c.path;

    const struct {
        std::vector<std::string> friends;
        int64_t start, max;
        std::vector<std::string> rows;
    } friends[] = {
        {{"cat", "fay"}, 0, 10, {"cat:40", "dan:10", "fay:0"}},
        {{"cat", "fay"}, 1, 1, {"dan:10"}},
        {{}, 0, 10, {"dan:10"}},
        {{"ben", "gus", "nobody"}, 0, 10, {"ben:90", "dan:10"}},
        {{"eve", "ann", "ben"}, 2, 10, {"ann:40", "dan:10"}},
    };
    for (const auto& c : friends)
        EXPECT_EQ(names(call("POST", "/v1/statistics/Default/friends-page", dan,
                             json{{"start", c.start}, {"max", c.max}, {"friends", c.friends}}),
                        c.start),
                  c.rows)
            << json(c.friends).dump() << " from " << c.start;
    EXPECT_EQ(call("POST", "/v1/statistics/Default/friends-page", dan, json{{"start", 0}, {"max", 5}, {"friends", "ben"}})
                  .status,
              400);
}

TEST_F(ScoresApi, APageNearTheTopIsServedByTheRankingIndex) {
    {
        pqxx::connection c(conn);
        pqxx::work t(c);
        t.exec("INSERT INTO players (user_id, display_name) SELECT 'p' || i, 'P' || i FROM generate_series(1, 20000) i");
        t.exec("INSERT INTO statistics (user_id, name, value) SELECT 'p' || i, 'Default', (i * 7919) % 100000"
               " FROM generate_series(1, 20000) i");
        t.exec("ANALYZE");
        t.commit();
    }
    const std::string plan = store->explainPage("Default", 0, 50);
    EXPECT_NE(plan.find("statistics_ranking"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("Seq Scan on statistics"), std::string::npos) << plan;
}

/// One game of the bot and its record, made once for the tests that post it.
const replaytest::PlayedRecord& played() {
    static const replaytest::PlayedRecord game = [] {
        std::string error;
        replaytest::PlayedRecord p = replaytest::playedRecord(3, error);
        EXPECT_FALSE(p.text.empty()) << error;
        return p;
    }();
    return game;
}

/// The verifier dicefuse-scores runs: the game's own replay.
platform::RecordVerdict replayed(const std::string& record, int64_t value) {
    return replay::verifyRecord(record, int(value));
}

/// "name:value", and " verified" after the value of a verified row, for each row in order.
std::vector<std::string> marks(const json& body) {
    std::vector<std::string> out;
    for (const auto& r : body.value("rows", json::array()))
        out.push_back(r["displayName"].get<std::string>() + ":" + std::to_string(r["value"].get<int64_t>()) +
                      (r.value("verified", false) ? " verified" : ""));
    return out;
}

TEST_F(ScoresApi, APostReplayedFromItsRecordIsRankedWithItsMarkOnEveryPage) {
    settings.verify = replayed;
    start();
    const auto& game = played();
    ASSERT_FALSE(game.text.empty());
    const std::string alice = login("alice"), bob = login("bob");
    auto a = call("PUT", "/v1/me/statistics/Default", alice, json{{"value", game.score}, {"record", game.text}});
    ASSERT_EQ(a.status, 200) << a.body.dump();
    EXPECT_EQ(a.body["verified"], true);
    auto b = call("PUT", "/v1/me/statistics/Default", bob, json{{"value", 5}});
    ASSERT_EQ(b.status, 200) << b.body.dump();
    EXPECT_EQ(b.body["verified"], false);

    const std::vector<std::string> both{"alice:" + std::to_string(game.score) + " verified", "bob:5"};
    EXPECT_EQ(marks(call("GET", "/v1/statistics/Default/page", bob).body), both);
    EXPECT_EQ(marks(call("POST", "/v1/statistics/Default/friends-page", bob,
                         json{{"start", 0}, {"max", 10}, {"friends", {"alice"}}})
                        .body),
              both);
    // The mark belongs to the value it came with: a later post without a record takes it away.
    post(alice, game.score + 1);
    EXPECT_EQ(marks(call("GET", "/v1/statistics/Default/page", bob).body),
              (std::vector<std::string>{"alice:" + std::to_string(game.score + 1), "bob:5"}));
}

TEST_F(ScoresApi, WhenVerifiedScoresAreRequiredAScoreNoRecordBacksIsRefusedAndNotRanked) {
    const auto& game = played();
    ASSERT_FALSE(game.text.empty());
    const int edited = game.score + 1000;  // an edited store's best, with no record of its own
    const struct {
        const char* what;
        bool require;
        json body;
        int status;
        std::vector<std::string> ranked;
    } cases[] = {
        {"required, its record", true, json{{"value", game.score}, {"record", game.text}}, 200,
         {"alice:" + std::to_string(game.score) + " verified"}},
        {"required, no record", true, json{{"value", edited}}, 403, {}},
        {"required, another game's record", true, json{{"value", edited}, {"record", game.text}}, 403, {}},
        {"not required, no record", false, json{{"value", edited}}, 200, {"alice:" + std::to_string(edited)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            pqxx::connection db(conn);
            pqxx::work t(db);
            t.exec("DELETE FROM statistics");
            t.commit();
        }
        settings.verify = replayed;
        settings.requireVerified = c.require;
        start();
        const std::string alice = login("alice");
        auto a = call("PUT", "/v1/me/statistics/Default", alice, c.body);
        EXPECT_EQ(a.status, c.status) << a.body.dump();
        if (c.status == 403) {
            EXPECT_EQ(a.body["code"], "not_verified");
            EXPECT_EQ(a.body["message"].get<std::string>().rfind("Score not verified: ", 0), 0u) << a.body.dump();
        }
        EXPECT_EQ(marks(call("GET", "/v1/statistics/Default/page", alice).body), c.ranked);
        service.reset();
    }
}

TEST_F(ScoresApi, ARecordIsBoundedInSizeAndAReplayLeavesTheOtherRequestsServed) {
    // The verifier stands still until the test lets it go, as a long replay would.
    std::mutex m;
    std::condition_variable changed;
    bool replaying = false, letGo = false;
    settings.verify = [&](const std::string&, int64_t) {
        std::unique_lock lock(m);
        replaying = true;
        changed.notify_all();
        changed.wait(lock, [&] { return letGo; });
        return platform::RecordVerdict{true, ""};
    };
    settings.verifySlots = 1;
    settings.maxRecordBytes = 1000;
    start();
    const std::string alice = login("alice"), bob = login("bob");
    auto large = call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 1}, {"record", std::string(1001, 'r')}});
    EXPECT_EQ(large.status, 413);
    EXPECT_EQ(large.body["code"], "too_large");

    auto first = std::async(std::launch::async, [&] {
        return call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 7}, {"record", "r"}});
    });
    {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return replaying; });
    }
    // The one replay slot is taken: another post with a record is turned away at once, and the rest is served.
    auto busy = call("PUT", "/v1/me/statistics/Default", bob, json{{"value", 3}, {"record", "r"}});
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body["code"], "busy");
    EXPECT_EQ(call("PUT", "/v1/me/statistics/Default", bob, json{{"value", 3}}).status, 200);
    EXPECT_EQ(marks(call("GET", "/v1/statistics/Default/page", bob).body), (std::vector<std::string>{"bob:3"}));
    {
        std::lock_guard lock(m);
        letGo = true;
    }
    changed.notify_all();
    EXPECT_EQ(first.get().status, 200);
    EXPECT_EQ(marks(call("GET", "/v1/statistics/Default/page", bob).body),
              (std::vector<std::string>{"alice:7 verified", "bob:3"}));
}

TEST_F(ScoresApi, ADatabaseFromBeforeTheMarkMigratesWithItsScoresUnverified) {
    {
        // The schema as the version before the mark left it, with a score in it.
        pqxx::connection c(conn);
        pqxx::work t(c);
        t.exec("ALTER TABLE statistics DROP COLUMN verified");
        t.exec_params("UPDATE schema_version SET version = $1", scores::Store::latestVersion() - 1);
        t.exec("INSERT INTO players (user_id, display_name) VALUES ('old', 'old')");
        t.exec("INSERT INTO statistics (user_id, name, value) VALUES ('old', 'Default', 12)");
        t.commit();
    }
    EXPECT_EQ(store->migrate(), scores::Store::latestVersion());
    const auto rows = store->page("Default", 0, 10, std::nullopt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, 12);
    EXPECT_FALSE(rows[0].verified);
}

}  // namespace
