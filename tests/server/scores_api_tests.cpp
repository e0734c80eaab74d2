// The score server's API against a real PostgreSQL (tests/server/postgres.sh starts it; its connection
// string is in the file $DF_PG_CONN_FILE). Each test gets a database of its own and a service in-process
// with its clock in the test's hands.
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <future>
#include <mutex>
#include <pqxx/pqxx>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "http_front.h"
#include "platform/network_leaderboard_service.h"
#include "platform/social_network.h"
#include "engine/random.h"
#include "records/record_format.h"
#include "replay/record_replay.h"
#include "replay/played_record.h"
#include "replay/record_replay.h"
#include "request_counts.h"
#include "scores_api.h"
#include "scores_store.h"
#include "security.h"
#include "verify_queue.h"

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
    Running(scores::Store& store, scores::Settings s, scores::FrontSettings f = {}, scores::Store* reads = nullptr)
        : front(makeRouter(store, std::move(s), reads), f) {
        port = front.bind("127.0.0.1", 0);
        // Bound already: a request made before the threads run waits in the listen queue.
        front.start();
    }
    const scores::Router& makeRouter(scores::Store& store, scores::Settings s, scores::Store* reads) {
        scores::installApi(router, store, std::move(s), nullptr, reads);
        return router;
    }
    scores::Router router;
    scores::Front front;
    int port = 0;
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
    /// A start the service issues to `session` for a new game.
    json startFor(const std::string& session, const std::string& statistic = "Default", int mode = 3) {
        auto a = call("POST", "/v1/games", session, json{{"statistic", statistic}, {"mode", mode}});
        EXPECT_EQ(a.status, 200) << a.body.dump();
        return a.body;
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
        EXPECT_EQ(second.page("Default", 0, 10).at(0).value, 17);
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
    // The window slides: 20 seconds on, in the next fixed window, alice's requests are still within the
    // last minute; a minute after them they are not.
    now += 20;
    EXPECT_EQ(call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 9}}).status, 429);
    now += 60;
    EXPECT_EQ(call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 9}}).status, 200);
}

TEST_F(ScoresApi, CopiesCountingInMemoryAgreeOnceEachHasFlushedTwice) {
    settings.rateLimit = 6;  // login and naming take two of them
    settings.rateWindowSeconds = 60;
    now = 1'800'000'040;     // 20 seconds before the next window
    auto countsA = std::make_shared<scores::RequestCounts>(*store, 60);
    auto countsB = std::make_shared<scores::RequestCounts>(*store, 60);
    settings.counts = countsA;
    start();
    scores::Settings other = settings;
    other.counts = countsB;
    Running copy(*store, other);
    auto postOn = [&](const std::string& session, int port) {
        return call("PUT", "/v1/me/statistics/Default", session, json{{"value", 1}}, port).status;
    };
    const std::string alice = login("alice");
    // Between flushes a copy knows only its own count: B has seen three of alice's requests, A six, so A
    // refuses the seventh while B would still let three more through. That is the bound: beyond the limit,
    // at most what the other copies let through since their last flush.
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) statuses.push_back(postOn(alice, copy.port));
    for (int i = 0; i < 5; ++i) statuses.push_back(postOn(alice, 0));
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 200, 200, 429}));
    {
        pqxx::connection c(conn);
        EXPECT_EQ(pqxx::work(c).exec("SELECT count(*) FROM rate_counts")[0][0].as<int>(), 0) << "counted before a flush";
    }
    // A flush adds a copy's counts to the table and takes back every copy's: A's first flush finds B's
    // not there yet; after B's and A's second, both know all ten.
    countsA->flush(now);
    countsB->flush(now);
    countsA->flush(now);
    {
        pqxx::connection c(conn);
        EXPECT_EQ(pqxx::work(c).exec("SELECT current FROM rate_counts WHERE key = 'u:alice'")[0][0].as<int>(), 10);
    }
    EXPECT_EQ(postOn(alice, copy.port), 429);
    EXPECT_EQ(postOn(alice, 0), 429);
    const std::string bob = login("bob", copy.port);
    EXPECT_EQ(postOn(bob, copy.port), 200);  // bob has his own
    // The window slides in memory as in the table: 20 seconds on alice's are still within the last minute,
    // a minute after them they are not; and a copy forgets the keys it no longer needs.
    now += 20;
    EXPECT_EQ(postOn(alice, 0), 429);
    now += 60;
    EXPECT_EQ(postOn(alice, copy.port), 200);
    countsA->flush(now);
    countsB->flush(now);
    now += 180;
    countsA->flush(now);
    countsB->flush(now);
    EXPECT_EQ(countsA->keys() + countsB->keys(), 0u);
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

    // A friends page goes on by a cursor, as the others do, to an empty next after the last page.
    const json among{"ben", "eve", "ann", "cat"};
    std::vector<std::string> walked;
    json body{{"start", 0}, {"max", 2}, {"friends", among}};
    int64_t at = 0;
    for (int pages = 0; pages < 5; ++pages) {
        auto a = call("POST", "/v1/statistics/Default/friends-page", dan, body);
        for (const auto& row : names(a, at)) walked.push_back(row);
        at += int64_t(a.body.value("rows", json::array()).size());
        if (a.body["next"].is_null()) break;
        ASSERT_TRUE(a.body["next"].is_string()) << a.body.dump();
        body = json{{"cursor", a.body["next"]}, {"max", 2}, {"friends", among}};
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"ben:90", "eve:70", "ann:40", "cat:40", "dan:10"}));
    for (const json& bad : {json{{"cursor", "zz"}, {"max", 2}, {"friends", among}},
                            json{{"cursor", "3132"}, {"max", 2}, {"friends", among}},  // a hex text of no place
                            json{{"cursor", 2}, {"max", 2}, {"friends", among}},
                            json{{"cursor", body["cursor"]}, {"start", 0}, {"max", 2}, {"friends", among}}})
        EXPECT_EQ(call("POST", "/v1/statistics/Default/friends-page", dan, bad).status, 400) << bad.dump();
}

TEST_F(ScoresApi, RowsAreWrittenAsTheJsonLibraryWritesThem) {
    start();
    // Quotes, backslashes and text beyond ASCII, in ids and names.
    const std::string odd = "q\"\\\xC3\xA9";
    const std::string token = login(odd);
    EXPECT_EQ(call("PUT", "/v1/me/name", token, json{{"displayName", "Zo\xC3\xAB \"Z\" \\ \xF0\x9F\x8E\xB2"}}).status, 200);
    post(token, 7);
    const std::string ann = login("ann"), bob = login("bob");
    post(ann, 5);
    post(bob, 20);
    httplib::Client c("127.0.0.1", service->port);
    const httplib::Headers h{{"Authorization", "Bearer " + token}};
    const std::string friends = json{{"start", 0}, {"max", 1}, {"friends", {"ann"}}}.dump();
    for (const auto& path : {"/v1/statistics/Default/page?max=2", "/v1/statistics/Default/page?max=5",
                             "/v1/statistics/Default/page?start=1&max=5", "/v1/me/statistics/Default",
                             "/v1/me/statistics/Default/around?above=1&below=1", "friends"}) {
        auto r = std::string(path) == "friends" ? c.Post("/v1/statistics/Default/friends-page", h, friends, "application/json")
                                                 : c.Get(path, h);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << path;
        const json parsed = json::parse(r->body, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << r->body;
        EXPECT_EQ(r->body, parsed.dump()) << path;
        EXPECT_NE(r->body.find("\\\"Z\\\" \\\\"), std::string::npos) << path << ": " << r->body;
    }
}

TEST_F(ScoresApi, AReadThatChecksItsSessionInItsOwnStatementAnswersAsOneThatChecksItFirst) {
    settings.sessionSeconds = 100;
    start();  // counts in the table: the session is checked by a statement of its own
    scores::Settings inMemory = settings;
    inMemory.counts = std::make_shared<scores::RequestCounts>(*store, settings.rateWindowSeconds);
    Running checked(*store, inMemory);
    std::map<std::string, std::string> s;
    for (const auto& [name, value] : std::vector<std::pair<std::string, int>>{{"ann", 40}, {"ben", 90}, {"cat", 40}}) {
        s[name] = login(name);
        post(s[name], value);
    }
    s["gus"] = login("gus");  // on no board
    now += 60;
    s["old"] = login("old");
    now += 50;  // the first logins' sessions have expired; old's has not
    const std::string cursor = call("GET", "/v1/statistics/Default/page?max=1", s["old"]).body.value("next", "");
    ASSERT_FALSE(cursor.empty());
    const struct {
        const char* path;
        std::string session;
    } cases[] = {
        {"/v1/statistics/Default/page?max=2", s["old"]},
        {"/v1/statistics/Default/page", s["old"]},
        {"/v1/statistics/Default/page?max=0", s["old"]},
        {"/v1/statistics/Default/page?start=1&max=2", s["old"]},
        {"/v1/statistics/Other/page", s["old"]},
        {"/v1/statistics/Default/page", s["ann"]},         // expired
        {"/v1/statistics/Default/page", "not-a-session"},
        {"/v1/statistics/Default/page", ""},
        {"/v1/statistics/Default/page?cursor=zz", s["old"]},
        {"/v1/statistics/Default/page?cursor=zz", s["ann"]},  // expired, with a bad cursor: 401 first
        {"/v1/statistics/Default/page?max=101", ""},
        {"/v1/me/statistics/Default", s["old"]},              // no row of theirs
        {"/v1/me/statistics/Default", s["ben"]},
        {"/v1/me/statistics/Default", "not-a-session"},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) paths.push_back(c.path);
    paths.push_back("/v1/statistics/Default/page?max=1&cursor=" + cursor);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string session = i < std::size(cases) ? cases[i].session : s["old"];
        const Answer plain = call("GET", paths[i], session);
        const Answer one = call("GET", paths[i], session, nullptr, checked.port);
        EXPECT_EQ(one.status, plain.status) << paths[i];
        EXPECT_EQ(one.body, plain.body) << paths[i];
    }
    // Logged in again, ben's own row comes back through the checked statement.
    const std::string ben = login("ben", checked.port);
    const Answer own = call("GET", "/v1/me/statistics/Default", ben, nullptr, checked.port);
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(own.body["row"]["rank"], 0);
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

/// The verifier dicefuse-scores runs: the game's own replay of the issued game.
platform::RecordVerdict replayed(const std::string& record, int64_t value, const platform::IssuedStart& issued) {
    return replay::verifyIssuedGame(record, int(value), issued, replay::VerifyKeys{});
}

/// The bot's game played from the start the service answered: its record names the start and begins from
/// its seed.
replaytest::PlayedRecord ofStart(const json& start) {
    const platform::IssuedStart issued{start.value("gameId", ""), std::stoull(start.value("seed", "0")),
                                       start.value("statistic", ""), start.value("mode", 0), start.value("daily", "")};
    std::string error;
    replaytest::PlayedRecord p = replaytest::playedIssuedRecord(issued, error);
    EXPECT_FALSE(p.text.empty()) << error;
    return p;
}

/// A record whose head names `gameId` and holds nothing else, for the verifiers the tests stand in.
std::string namingGame(const std::string& gameId) {
    return "dicefuse-record 2\nversion " + std::string(replay::buildVersion()) + "\nmode 3\ngame " + gameId + "\nseed " +
           engine::Random(1).state() + "\ninputs\n";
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
    settings.gameIdOf = recordGameId;
    start();
    const std::string alice = login("alice"), bob = login("bob");
    const auto game = ofStart(startFor(alice));
    ASSERT_FALSE(game.text.empty());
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
    const auto& game = played();  // a game the service did not start
    ASSERT_FALSE(game.text.empty());
    // "issued": the record is of a game the service started for the player. The value posted is the
    // record's score plus `extra` (an edited store's best, with no record of its own, when not 0).
    const struct {
        const char* what;
        bool require;
        int extra;
        bool withRecord, issued;
        int status;
        std::string why;
        bool ranked;
        bool verified;
    } cases[] = {
        {"required, its record", true, 0, true, true, 200, "", true, true},
        {"required, no record", true, 1000, false, false, 403, "no record of the game came with it", false, false},
        {"required, another game's record", true, 1000, true, true, 403, "", false, false},
        // A record written before the service issued starts (or of a game started offline) names none.
        {"required, a game not started here", true, 0, true, false, 403, "this game was not started here", false, false},
        {"not required, no record", false, 1000, false, false, 200, "", true, false},
        {"not required, a game not started here", false, 0, true, false, 200, "", true, false},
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
        settings.gameIdOf = recordGameId;
        settings.requireVerified = c.require;
        start();
        const std::string alice = login("alice");
        const replaytest::PlayedRecord record = c.issued ? ofStart(startFor(alice)) : game;
        ASSERT_FALSE(record.text.empty());
        const int value = record.score + c.extra;
        json body{{"value", value}};
        if (c.withRecord) body["record"] = record.text;
        auto a = call("PUT", "/v1/me/statistics/Default", alice, body);
        EXPECT_EQ(a.status, c.status) << a.body.dump();
        if (c.status == 403) {
            EXPECT_EQ(a.body["code"], "not_verified");
            EXPECT_EQ(a.body["message"].get<std::string>().rfind("Score not verified: " + c.why, 0), 0u) << a.body.dump();
        }
        std::vector<std::string> ranked;
        if (c.ranked) ranked.push_back("alice:" + std::to_string(value) + (c.verified ? " verified" : ""));
        EXPECT_EQ(marks(call("GET", "/v1/statistics/Default/page", alice).body), ranked);
        service.reset();
    }
}

TEST_F(ScoresApi, ARecordIsBoundedInSizeAndAReplayLeavesTheOtherRequestsServed) {
    // The verifier stands still until the test lets it go, as a long replay would.
    std::mutex m;
    std::condition_variable changed;
    bool replaying = false, letGo = false;
    settings.verify = [&](const std::string&, int64_t, const platform::IssuedStart&) {
        std::unique_lock lock(m);
        replaying = true;
        changed.notify_all();
        changed.wait(lock, [&] { return letGo; });
        return platform::RecordVerdict{true, ""};
    };
    settings.gameIdOf = recordGameId;
    settings.verifySlots = 1;
    settings.verifyQueue = 0;  // no post may wait for the slot
    settings.maxRecordBytes = 8000;  // room for a head
    start();
    const std::string alice = login("alice"), bob = login("bob");
    auto large = call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 1}, {"record", std::string(8001, 'r')}});
    EXPECT_EQ(large.status, 413);
    EXPECT_EQ(large.body["code"], "too_large");

    const std::string aliceGame = namingGame(startFor(alice)["gameId"]), bobGame = namingGame(startFor(bob)["gameId"]);
    auto first = std::async(std::launch::async, [&] {
        return call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 7}, {"record", aliceGame}});
    });
    {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return replaying; });
    }
    // The one replay slot is taken and no post may wait for it: another post with a record is turned away at
    // once, and the rest is served.
    auto busy = call("PUT", "/v1/me/statistics/Default", bob, json{{"value", 3}, {"record", bobGame}});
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

TEST_F(ScoresApi, AStartIsIssuedForAKnownBoardAndModeWithAnIdAndASeedOfItsOwn) {
    start();
    const std::string alice = login("alice");
    const json a = startFor(alice, "Default", 1), b = startFor(alice, "Default", 1);
    EXPECT_EQ(a["gameId"].get<std::string>().size(), 32u) << a.dump();  // 128 random bits
    EXPECT_NE(a["gameId"], b["gameId"]);
    EXPECT_NE(a["seed"], b["seed"]);
    EXPECT_EQ(a["statistic"], "Default");
    EXPECT_EQ(a["mode"], 1);
    EXPECT_EQ(a["daily"], "");
    EXPECT_EQ(a["expires"], "2027-02-14T08:00:00Z");  // 30 days after 1,800,000,000
    // Kept with its player, board, mode and seed (the seed's 64 bits as PostgreSQL's signed BIGINT).
    {
        pqxx::connection c(conn);
        const auto r = pqxx::work(c).exec_params("SELECT user_id, board, mode, seed FROM games WHERE game_id = $1",
                                                 a["gameId"].get<std::string>());
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][0].as<std::string>(), "alice");
        EXPECT_EQ(r[0][1].as<std::string>(), "Default");
        EXPECT_EQ(r[0][2].as<int>(), 1);
        EXPECT_EQ(uint64_t(r[0][3].as<int64_t>()), std::stoull(a["seed"].get<std::string>()));
    }
    const struct {
        const char* what;
        json body;
        std::string session;
        int status;
        const char* code;
    } refused[] = {
        {"an unknown board", json{{"statistic", "NoSuchBoard"}, {"mode", 1}}, alice, 404, "no_board"},
        {"mode 0", json{{"statistic", "Default"}, {"mode", 0}}, alice, 400, "out_of_range"},
        {"mode 4", json{{"statistic", "Default"}, {"mode", 4}}, alice, 400, "out_of_range"},
        {"no mode", json{{"statistic", "Default"}}, alice, 400, "bad_request"},
        {"not a board's name", json{{"statistic", "Def ault"}, {"mode", 1}}, alice, 400, "bad_request"},
        {"a day's board", json{{"statistic", "Daily-2027-01-15"}, {"mode", 1}}, alice, 400, "bad_request"},
        {"no session", json{{"statistic", "Default"}, {"mode", 1}}, "", 401, "unauthorized"},
    };
    for (const auto& c : refused) {
        auto r = call("POST", "/v1/games", c.session, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body.dump();
        EXPECT_EQ(r.body.value("code", ""), c.code) << c.what;
    }
}

TEST_F(ScoresApi, AScoreCountsOnlyAStartIssuedHereToItsPlayerForItsBoardAndOnlyOnce) {
    std::mutex m;
    std::vector<platform::IssuedStart> replays;
    settings.gameIdOf = recordGameId;
    settings.verify = [&](const std::string&, int64_t, const platform::IssuedStart& issued) {
        std::lock_guard lock(m);
        replays.push_back(issued);
        return platform::RecordVerdict{true, ""};
    };
    settings.startSeconds = 1000;
    start();
    {
        pqxx::connection c(conn);
        pqxx::work t(c);
        t.exec("INSERT INTO boards (name) VALUES ('Other')");
        t.commit();
    }
    const std::string alice = login("alice"), mallory = login("mallory");
    const json own = startFor(alice, "Default", 2);
    const std::string game = namingGame(own["gameId"]);
    const std::string notHere = "this game was not started here";
    const struct {
        const char* what;
        std::string session, record, board;
        int64_t later;  // seconds the clock moves on first
        std::string why;
    } cases[] = {
        {"a record that names no game", alice, "dicefuse-record 1\ninputs\n", "Default", 0, notHere},
        {"a game id never issued", alice, namingGame("0123abcd"), "Default", 0, notHere},
        {"another account posting alice's game", mallory, game, "Default", 0, notHere},
        {"alice's game on another board", alice, game, "Other", 0, "this game was started for another board or mode"},
        {"alice's game, a little before its start expires", alice, game, "Default", 999, ""},
        {"alice's game again", alice, game, "Default", 0, "this game was already counted"},
    };
    int64_t value = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        now += c.later;
        auto a = call("PUT", "/v1/me/statistics/" + c.board, c.session, json{{"value", ++value}, {"record", c.record}});
        ASSERT_EQ(a.status, 200) << a.body.dump();
        EXPECT_EQ(a.body["postVerified"], c.why.empty()) << a.body.dump();
        EXPECT_EQ(a.body.value("why", ""), c.why) << a.body.dump();
    }
    // A start left past its expiry counts nothing, however genuine its game.
    const json late = startFor(alice);
    now += 1000;
    auto expired = call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 99}, {"record", namingGame(late["gameId"])}});
    EXPECT_EQ(expired.body.value("why", ""), "this game's start has expired") << expired.body.dump();
    // Only the one post that could count was replayed, with the start as it was issued.
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_EQ(replays[0].gameId, own["gameId"]);
    EXPECT_EQ(replays[0].seed, std::stoull(own["seed"].get<std::string>()));
    EXPECT_EQ(replays[0].board, "Default");
    EXPECT_EQ(replays[0].mode, 2);
    EXPECT_EQ(replays[0].daily, "");
}

TEST_F(ScoresApi, TwoPostsOfOneGameReplayedAtOnceCountItOnce) {
    // Both replays run together (the verifier lets neither go before both have begun), so both pass the
    // look-up of the start; storing the score spends it, and only one may.
    std::mutex m;
    std::condition_variable changed;
    int replaying = 0;
    settings.gameIdOf = recordGameId;
    settings.verify = [&](const std::string&, int64_t, const platform::IssuedStart&) {
        std::unique_lock lock(m);
        ++replaying;
        changed.notify_all();
        changed.wait(lock, [&] { return replaying == 2; });
        return platform::RecordVerdict{true, ""};
    };
    settings.verifyPerPlayer = 2;
    start();
    const std::string alice = login("alice");
    const std::string game = namingGame(startFor(alice)["gameId"]);
    std::vector<std::future<Answer>> posts;
    for (int value : {30, 31})
        posts.push_back(std::async(std::launch::async, [&, value] {
            return call("PUT", "/v1/me/statistics/Default", alice, json{{"value", value}, {"record", game}});
        }));
    std::vector<std::string> outcomes;
    for (auto& p : posts) {
        const Answer a = p.get();
        EXPECT_EQ(a.status, 200) << a.body.dump();
        outcomes.push_back(a.body["postVerified"] == true ? "counted" : a.body.value("why", ""));
    }
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"counted", "this game was already counted"}));
}

TEST_F(ScoresApi, TwoAccountsPostingInALoopLeaveAnHonestPlayersPostItsTurn) {
    // The two flooders' records are forged (so their starts are never spent) and replay until the test lets
    // one go, as long records would; the honest player's replays at once and verifies.
    std::mutex m;
    std::condition_variable changed;
    int floodReplaying = 0, letGo = 0;
    std::string honestGame;
    std::vector<std::string> waited;
    settings.gameIdOf = recordGameId;
    settings.verify = [&](const std::string&, int64_t, const platform::IssuedStart& issued) {
        std::unique_lock lock(m);
        if (issued.gameId == honestGame) return platform::RecordVerdict{true, ""};
        ++floodReplaying;
        changed.notify_all();
        changed.wait(lock, [&] { return letGo > 0; });
        --letGo;
        --floodReplaying;
        return platform::RecordVerdict{false, "the record ends with 80, not 1080"};
    };
    settings.onVerifyWaiting = [&](const std::string& player) {
        std::lock_guard lock(m);
        waited.push_back(player);
        changed.notify_all();
    };
    settings.verifySlots = 2;
    settings.verifyQueue = 1;
    start();
    const std::string a = login("flooder_a"), b = login("flooder_b"), honest = login("honest"), late = login("late");
    const std::string gameA = namingGame(startFor(a)["gameId"]), gameB = namingGame(startFor(b)["gameId"]);
    const std::string lateGame = namingGame(startFor(late)["gameId"]);
    {
        std::lock_guard lock(m);
        honestGame = startFor(honest)["gameId"];
    }
    auto postOf = [&](const std::string& session, const std::string& record, int64_t value) {
        return std::async(std::launch::async, [&, session, record, value] {
            return call("PUT", "/v1/me/statistics/Default", session, json{{"value", value}, {"record", record}});
        });
    };
    auto firstA = postOf(a, gameA, 1080), firstB = postOf(b, gameB, 1080);
    {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return floodReplaying == 2; });
    }
    // Both slots replay a flooder's record. Their other posts, however many at once, are each refused at
    // once: one of a player's in flight at a time; they neither replay nor wait.
    std::vector<std::future<Answer>> burst;
    for (int i = 0; i < 8; ++i) {
        burst.push_back(postOf(a, gameA, 1080));
        burst.push_back(postOf(b, gameB, 1080));
    }
    for (auto& f : burst) {
        const Answer r = f.get();
        EXPECT_EQ(r.status, 429) << r.body.dump();
    }
    // The honest post waits its turn instead of being turned away; a post beyond the queue's room is busy.
    auto honestPost = postOf(honest, namingGame(honestGame), 300);
    {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return !waited.empty(); });
        EXPECT_EQ(waited, std::vector<std::string>{"honest"});
    }
    EXPECT_EQ(postOf(late, lateGame, 5).get().body.value("code", ""), "busy");
    // One flooder's replay ends: the freed slot is the honest post's.
    {
        std::lock_guard lock(m);
        letGo = 1;
    }
    changed.notify_all();
    const Answer h = honestPost.get();
    EXPECT_EQ(h.status, 200) << h.body.dump();
    EXPECT_EQ(h.body["postVerified"], true) << h.body.dump();
    {
        std::lock_guard lock(m);
        letGo = 1;
    }
    changed.notify_all();
    for (auto* f : {&firstA, &firstB}) {
        const Answer r = f->get();
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body.value("why", ""), "the record ends with 80, not 1080");
    }
    EXPECT_EQ(marks(call("GET", "/v1/statistics/Default/page", honest).body),
              (std::vector<std::string>{"flooder_a:1080", "flooder_b:1080", "honest:300 verified"}));
}

TEST(VerifyQueue, TurnsGoRoundThePlayersAndOnlyAFullQueueTurnsAPostAway) {
    scores::VerifyQueue q(1, 2, 2);
    std::mutex m;
    std::condition_variable changed;
    int waiting = 0;
    std::vector<std::string> turns;
    q.onWaiting = [&](const std::string&) {
        std::lock_guard lock(m);
        ++waiting;
        changed.notify_all();
    };
    ASSERT_EQ(q.enter("a"), scores::VerifyQueue::Entry::Running);
    auto waitFor = [&](const std::string& player) {
        return std::thread([&, player] {
            EXPECT_EQ(q.enter(player), scores::VerifyQueue::Entry::Running);
            {
                std::lock_guard lock(m);
                turns.push_back(player);
            }
            q.leave(player);
        });
    };
    std::thread againA = waitFor("a");
    {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return waiting == 1; });
    }
    std::thread b = waitFor("b");
    {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return waiting == 2; });
    }
    EXPECT_EQ(q.enter("a"), scores::VerifyQueue::Entry::OverQuota);  // two of a's in flight
    EXPECT_EQ(q.enter("c"), scores::VerifyQueue::Entry::Full);       // two waiting
    // a had the last turn: b's comes first though a's second post waited longer.
    q.leave("a");
    againA.join();
    b.join();
    EXPECT_EQ(turns, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(q.enter("c"), scores::VerifyQueue::Entry::Running);
    q.leave("c");
}

TEST_F(ScoresApi, TheDayHasOneStartPerPlayerOnAVerifiedOnlyBoardThatStaysReadable) {
    settings.gameIdOf = recordGameId;
    settings.verify = [](const std::string&, int64_t, const platform::IssuedStart&) {
        return platform::RecordVerdict{true, ""};
    };
    start();
    std::string alice = login("alice"), bob = login("bob");
    const auto day = call("GET", "/v1/daily", alice);
    ASSERT_EQ(day.status, 200) << day.body.dump();
    EXPECT_EQ(day.body["day"], "2027-01-15");
    EXPECT_EQ(day.body["statistic"], "Daily-2027-01-15");
    const int mode = day.body.value("mode", 0);
    EXPECT_TRUE(mode >= 1 && mode <= 3) << day.body.dump();
    EXPECT_EQ(call("GET", "/v1/daily", bob).body, day.body);
    {
        pqxx::connection c(conn);
        EXPECT_TRUE(pqxx::work(c).exec("SELECT verified_only FROM boards WHERE name = 'Daily-2027-01-15'")[0][0].as<bool>());
    }

    const auto first = call("POST", "/v1/daily/start", alice);
    ASSERT_EQ(first.status, 200) << first.body.dump();
    now += 3600;  // asked again later that day: the same attempt
    EXPECT_EQ(call("POST", "/v1/daily/start", alice).body, first.body);
    EXPECT_EQ(first.body["statistic"], "Daily-2027-01-15");
    EXPECT_EQ(first.body["mode"], mode);
    EXPECT_EQ(first.body["daily"], "2027-01-15");
    EXPECT_EQ(first.body["expires"], "2027-01-16T01:00:00Z");  // the day's end and an hour's grace
    const auto bobsAnswer = call("POST", "/v1/daily/start", bob);
    ASSERT_EQ(bobsAnswer.status, 200) << bobsAnswer.body.dump();
    const json bobs = bobsAnswer.body;
    EXPECT_NE(bobs["gameId"], first.body["gameId"]);  // each player's own start of one game
    EXPECT_EQ(bobs["seed"], first.body["seed"]);

    // The day's board ranks verified scores only: anything else is refused with its reason.
    const std::string board = "/v1/me/statistics/Daily-2027-01-15";
    const struct {
        const char* what;
        json body;
        std::string why;
    } refused[] = {
        {"no record", json{{"value", 50}}, "no record of the game came with it"},
        {"a game started for another board", json{{"value", 50}, {"record", namingGame(startFor(alice)["gameId"])}},
         "this game was started for another board or mode"},
        {"bob's day", json{{"value", 50}, {"record", namingGame(bobs["gameId"])}}, "this game was not started here"},
    };
    for (const auto& c : refused) {
        auto r = call("PUT", board, alice, c.body);
        EXPECT_EQ(r.status, 403) << c.what;
        EXPECT_EQ(r.body.value("message", ""), "Score not verified: " + c.why) << c.what;
    }
    const std::string daysGame = namingGame(first.body["gameId"]);
    auto counted = call("PUT", board, alice, json{{"value", 40}, {"record", daysGame}});
    EXPECT_EQ(counted.status, 200) << counted.body.dump();
    EXPECT_EQ(counted.body["verified"], true);
    auto again = call("PUT", board, alice, json{{"value", 45}, {"record", daysGame}});
    EXPECT_EQ(again.body.value("message", ""), "Score not verified: this game was already counted");

    // The next day is another game on another board; the day before stays readable, and its starts count
    // no more once its grace is over.
    now += 24 * 3600;
    alice = login("alice");  // the sessions of the day before have expired
    bob = login("bob");
    const auto next = call("GET", "/v1/daily", alice).body;
    EXPECT_EQ(next["day"], "2027-01-16");
    EXPECT_EQ(next["statistic"], "Daily-2027-01-16");
    const auto nextStart = call("POST", "/v1/daily/start", alice).body;
    EXPECT_NE(nextStart["gameId"], first.body["gameId"]);
    EXPECT_NE(nextStart["seed"], first.body["seed"]);
    EXPECT_EQ(marks(call("GET", "/v1/statistics/Daily-2027-01-15/page", bob).body),
              (std::vector<std::string>{"alice:40 verified"}));
    auto stale = call("PUT", board, bob, json{{"value", 60}, {"record", namingGame(bobs["gameId"])}});
    EXPECT_EQ(stale.body.value("message", ""), "Score not verified: this game's start has expired");
}

/// The social directory of a client that needs no friends.
struct NoFriends : platform::SocialDirectory {
    std::optional<std::string> accountOfToken(const std::string&) override { return std::nullopt; }
    std::vector<std::string> friendsOf(const std::string&) override { return {}; }
};

TEST_F(ScoresApi, TheGamesNetworkClientAsksForStartsAndTheDay) {
    start();
    engine::Log log;
    NoFriends friends;
    uint64_t frame = 0;
    platform::NetworkLeaderboardService client(log, [&] { return frame; }, friends,
                                               "http://127.0.0.1:" + std::to_string(service->port), DF_TEST_NET_MODULE);
    // Each answer comes on a frame after the one it came back in.
    auto answered = [&] {
        client.waitIdle();
        client.pump();
        ++frame;
        client.pump();
    };
    std::string ticket;
    client.loginWithSocialToken("T", accessToken("alice", now + 3600), [&](const std::string& e, const std::string& t) {
        EXPECT_EQ(e, "");
        ticket = t;
    });
    answered();
    ASSERT_FALSE(ticket.empty());

    std::vector<std::pair<std::string, platform::IssuedStart>> starts;
    auto keep = [&](const std::string& e, const platform::IssuedStart& s) { starts.emplace_back(e, s); };
    client.startGame(ticket, "Default", 2, keep);
    client.startGame(ticket, "NoSuchBoard", 2, keep);
    client.dailyStart(ticket, keep);
    client.dailyStart(ticket, keep);
    std::string dayError = "no answer";
    platform::DailyInfo day;
    client.daily(ticket, [&](const std::string& e, const platform::DailyInfo& d) {
        dayError = e;
        day = d;
    });
    answered();
    ASSERT_EQ(starts.size(), 4u);

    // The start as the service keeps it, its 64-bit seed whole.
    const auto& [error, game] = starts[0];
    EXPECT_EQ(error, "");
    {
        pqxx::connection c(conn);
        const auto r = pqxx::work(c).exec_params("SELECT user_id, board, mode, seed FROM games WHERE game_id = $1", game.gameId);
        ASSERT_EQ(r.size(), 1u) << game.gameId;
        EXPECT_EQ(r[0][0].as<std::string>(), "alice");
        EXPECT_EQ(game.board, "Default");
        EXPECT_EQ(game.mode, 2);
        EXPECT_EQ(game.seed, uint64_t(r[0][3].as<int64_t>()));
        EXPECT_EQ(game.daily, "");
    }
    EXPECT_NE(starts[1].first.find("no board of that name"), std::string::npos) << starts[1].first;
    EXPECT_EQ(starts[1].second.gameId, "");
    // The day: one start, however often asked, on the day's board.
    EXPECT_EQ(dayError, "");
    EXPECT_EQ(day.day, "2027-01-15");
    EXPECT_EQ(day.board, "Daily-2027-01-15");
    EXPECT_TRUE(day.mode >= 1 && day.mode <= 3);
    for (size_t i : {2u, 3u}) {
        EXPECT_EQ(starts[i].first, "");
        EXPECT_EQ(starts[i].second.board, "Daily-2027-01-15");
        EXPECT_EQ(starts[i].second.daily, "2027-01-15");
        EXPECT_EQ(starts[i].second.mode, day.mode);
    }
    EXPECT_EQ(starts[2].second.gameId, starts[3].second.gameId);
    EXPECT_EQ(starts[2].second.seed, starts[3].second.seed);
    // The day's board takes a post by its name, '-' and all, and reads back.
    std::string posted = "no answer";
    client.updateStatistic(ticket, day.board, 10, [&](const std::string& e) { posted = e; });
    answered();
    EXPECT_NE(posted.find("Score not verified: no record of the game came with it"), std::string::npos) << posted;
}

TEST_F(ScoresApi, TheDayIsTheUtcDateOfTheServicesClockAndItsStartExpiresAnHourAfterIt) {
    start();
    const struct {
        int64_t clock;
        const char *day, *expires;
    } cases[] = {
        {1709164799, "2024-02-28", "2024-02-29T01:00:00Z"},  // a second before a leap day
        {1709164800, "2024-02-29", "2024-03-01T01:00:00Z"},
        {978264000, "2000-12-31", "2001-01-01T01:00:00Z"},
        {4107542400, "2100-03-01", "2100-03-02T01:00:00Z"},  // 2100 has no 29 February
    };
    for (const auto& c : cases) {
        now = c.clock;
        std::string player = "p";
        player += std::to_string(c.clock);
        const std::string session = login(player);
        EXPECT_EQ(call("GET", "/v1/daily", session).body.value("day", ""), c.day);
        const auto started = call("POST", "/v1/daily/start", session).body;
        EXPECT_EQ(started.value("statistic", ""), std::string("Daily-") + c.day);
        EXPECT_EQ(started.value("expires", ""), c.expires) << c.day;
    }
}

TEST_F(ScoresApi, ADatabaseFromBeforeTheMarkMigratesWithItsScoresUnverified) {
    // A database as the version before the mark left it, with a score in it.
    const std::string fresh = conn + "_old";
    {
        pqxx::connection admin(baseConn());
        pqxx::nontransaction(admin).exec("CREATE DATABASE " + dbName + "_old");
    }
    {
        scores::Store old(fresh);
        ASSERT_EQ(old.migrate(2), 2);
        pqxx::connection c(fresh);
        pqxx::work t(c);
        t.exec("INSERT INTO players (user_id, display_name) VALUES ('old', 'old')");
        t.exec("INSERT INTO statistics (user_id, name, value) VALUES ('old', 'Default', 12)");
        t.commit();
    }
    {
        scores::Store upgraded(fresh);
        EXPECT_EQ(upgraded.migrate(), scores::Store::latestVersion());
        const auto rows = upgraded.page("Default", 0, 10);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value, 12);
        EXPECT_FALSE(rows[0].verified);
    }
    pqxx::connection admin(baseConn());
    pqxx::nontransaction(admin).exec("DROP DATABASE " + dbName + "_old WITH (FORCE)");
}


/// A raw connection to the service, for clients that do what no HTTP library does.
struct RawClient {
    explicit RawClient(int port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawClient() { close(fd); }
    bool send(const std::string& bytes) { return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    /// Blocks until the service answers something or closes the connection; what it answered.
    std::string readSome() {
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    }
    int fd = -1;
    bool connected = false;
};

TEST_F(ScoresApi, IdsThatLibpqWouldCutShortOrThatHideCharactersAreRefused) {
    start();
    const std::string alice = login("alice");
    post(alice, 40);
    const std::string nul("alice\0evil", 10);
    const struct {
        const char* what;
        std::string id;
    } ids[] = {
        {"a NUL", nul},
        {"a control character", "alice\x01"},
        {"an escape sequence", "alice\x1b[2J"},
        {"a newline", "alice\nroot"},
        {"a right-to-left override", "alice\xe2\x80\xae"},
        {"a zero-width space", "ali\xe2\x80\x8b" "ce"},
        {"a byte that is no UTF-8", "alice\xff"},
        {"an overlong slash", "alice\xc0\xaf"},
        {"a surrogate", "alice\xed\xa0\x80"},
    };
    httplib::Client client("127.0.0.1", service->port);
    for (const auto& c : ids) {
        SCOPED_TRACE(c.what);
        // The bytes go as they are (JSON-escaped where JSON can say them), as a client of its own would send.
        const auto quoted = [](const std::string& text) {
            try {
                return json(text).dump();
            } catch (const json::exception&) {
                return "\"" + text + "\"";  // JSON cannot say it: the raw bytes
            }
        };
        // A token the network signed for such an id logs nobody in, and so renames nobody.
        auto a = client.Post("/v1/login", "{\"accessToken\":" + quoted(accessToken(c.id, now + 60)) + "}",
                             "application/json");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, 400) << a->body;
        // Nor does a friends list holding one make an outage of it.
        auto r = client.Post("/v1/statistics/Default/friends-page", {{"Authorization", "Bearer " + alice}},
                             "{\"start\":0,\"max\":10,\"friends\":[" + quoted(c.id) + "]}", "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << r->body;
    }
    for (const char* path : {"/v1/users/alice%00zzz/name", "/v1/users/alice%e2%80%ae/name", "/v1/users/alice%ff/name",
                             "/v1/users/alice%1b/name"}) {
        auto a = call("GET", path, alice);
        EXPECT_EQ(a.status, 400) << path << ": " << a.body.dump();
    }
    EXPECT_EQ(call("GET", "/v1/users/alice/name", alice).body["displayName"], "alice");
    pqxx::connection c(conn);
    EXPECT_EQ(pqxx::work(c).exec("SELECT count(*) FROM players")[0][0].as<int>(), 1);
    // Text the database cannot take is the request's fault, not an outage.
    EXPECT_THROW(store->displayName(nul), scores::StoreRejected);
}

TEST_F(ScoresApi, OnlyALostDatabaseAnswersUnavailable) {
    scores::Store gone("host=/nonexistent-socket-folder dbname=none connect_timeout=1");
    Running lost(gone, settings);
    auto a = call("POST", "/v1/login", "", json{{"accessToken", accessToken("alice", now + 60)}}, lost.port);
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.body["code"], "unavailable");
}

TEST_F(ScoresApi, NamesAreTrimmedNormalisedAndRefusedWhenTheyHideOrImitate) {
    start();
    const std::string alice = login("alice"), bob = login("bob");
    const struct {
        const char* what;
        std::string given;
        int status;
        std::string stored;  // what alice's name reads afterwards
    } cases[] = {
        {"plain", "Alice Anders", 200, "Alice Anders"},
        {"spaces around", "  Alice A.\xc2\xa0 ", 200, "Alice A."},
        {"decomposed", "Ame\xcc\x81lie", 200, "Am\xc3\xa9lie"},
        {"empty", "", 400, "Am\xc3\xa9lie"},
        {"blank", " \xe3\x80\x80 ", 400, "Am\xc3\xa9lie"},
        {"a right-to-left override", "\xe2\x80\xae" "eilA", 400, "Am\xc3\xa9lie"},
        {"zero-width", "Al\xe2\x80\x8dice", 400, "Am\xc3\xa9lie"},
        {"a terminal escape", "\x1b[31mAlice", 400, "Am\xc3\xa9lie"},
        {"a newline", "Alice\nAdmin", 400, "Am\xc3\xa9lie"},
        {"a Cyrillic a among Latin", "\xd0\xb0lice Anders", 400, "Am\xc3\xa9lie"},
        {"another player's name", "bob", 409, "Am\xc3\xa9lie"},
        {"it in capitals", "BOB", 409, "Am\xc3\xa9lie"},
        {"too long", std::string(33, 'a'), 400, "Am\xc3\xa9lie"},
        {"a name all in Cyrillic", "\xd0\x90\xd0\xbb\xd0\xb8\xd1\x81\xd0\xb0", 200, "\xd0\x90\xd0\xbb\xd0\xb8\xd1\x81\xd0\xb0"},
        {"the same again", "\xd0\x90\xd0\xbb\xd0\xb8\xd1\x81\xd0\xb0", 200, "\xd0\x90\xd0\xbb\xd0\xb8\xd1\x81\xd0\xb0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = call("PUT", "/v1/me/name", alice, json{{"displayName", c.given}});
        EXPECT_EQ(a.status, c.status) << a.body.dump();
        if (c.status == 200) {
            EXPECT_EQ(a.body["displayName"], c.stored);
        }
        EXPECT_EQ(call("GET", "/v1/users/alice/name", bob).body["displayName"], c.stored);
    }
}

TEST_F(ScoresApi, EachCallReadsABodyOnlyUpToItsOwnLimit) {
    settings.maxRecordBytes = 64 * 1024;
    start();
    const std::string alice = login("alice");
    // A name the size a post with its record may be is refused, and the post is not.
    auto big = call("PUT", "/v1/me/name", alice, json{{"displayName", std::string(40 * 1024, 'a')}});
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.body["code"], "too_large");
    EXPECT_EQ(call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 3}, {"record", std::string(40 * 1024, 'r')}})
                  .status,
              200);
    // A GET carries no body: one announced is refused rather than read.
    RawClient c(service->port);
    ASSERT_TRUE(c.send("GET /v1/statistics/Default/page HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + alice +
                       "\r\nContent-Length: 100000\r\n\r\n"));
    EXPECT_EQ(c.readSome().rfind("HTTP/1.1 413", 0), 0u);
}

TEST_F(ScoresApi, APostKeepsTheBestAndSaysWhatIsStored) {
    start();
    const std::string alice = login("alice"), bob = login("bob");
    auto first = call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 999'999'999}});
    const std::string noRecord = "no record of the game came with it";
    EXPECT_EQ(first.body, (json{{"value", 999'999'999}, {"verified", false}, {"improved", true}, {"postVerified", false},
                                {"why", noRecord}}));
    // A late or reordered post lowers nothing.
    auto late = call("PUT", "/v1/me/statistics/Default", alice, json{{"value", 0}});
    EXPECT_EQ(late.status, 200);
    EXPECT_EQ(late.body, (json{{"value", 999'999'999}, {"verified", false}, {"improved", false}, {"postVerified", false},
                               {"why", noRecord}}));
    post(bob, 5);
    EXPECT_EQ(names(call("GET", "/v1/statistics/Default/page", bob), 0),
              (std::vector<std::string>{"alice:999999999", "bob:5"}));
    // The service knows its boards: a post to another is refused, not a new board.
    auto unknown = call("PUT", "/v1/me/statistics/NoSuchBoard", alice, json{{"value", 1}});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body["code"], "no_board");
    {
        pqxx::connection c(conn);
        pqxx::work t(c);
        t.exec("INSERT INTO boards (name, sort_order) VALUES ('Fastest', 'ascending')");
        t.exec("INSERT INTO boards (name, verified_only) VALUES ('Checked', true)");
        t.commit();
    }
    // Where lower is better, the lower value is the best kept.
    post(alice, 90, "Fastest");
    post(alice, 70, "Fastest");
    post(alice, 80, "Fastest");
    post(bob, 75, "Fastest");
    EXPECT_EQ(names(call("GET", "/v1/statistics/Fastest/page", bob), 0), (std::vector<std::string>{"alice:70", "bob:75"}));
    // On a board of verified scores an unverified post is refused, with its reason, and counts for nothing.
    auto unchecked = call("PUT", "/v1/me/statistics/Checked", alice, json{{"value", 50}});
    EXPECT_EQ(unchecked.status, 403);
    EXPECT_EQ(unchecked.body["code"], "not_verified");
    EXPECT_EQ(unchecked.body["message"], "Score not verified: " + noRecord);
    EXPECT_EQ(names(call("GET", "/v1/statistics/Checked/page", bob), 0), (std::vector<std::string>{}));
}

/// "name:value #rank" for each row, positions counted up from `start`.
std::vector<std::string> ranked(const json& body, int64_t start) {
    std::vector<std::string> out;
    for (const auto& r : body.value("rows", json::array())) {
        EXPECT_EQ(r["position"].get<int64_t>(), start++) << body.dump();
        out.push_back(r["displayName"].get<std::string>() + ":" + std::to_string(r["value"].get<int64_t>()) + " #" +
                      std::to_string(r["rank"].get<int64_t>()));
    }
    return out;
}

TEST_F(ScoresApi, EqualValuesShareARankAndGoToWhoReachedThemFirst) {
    start();
    std::map<std::string, std::string> s;
    for (const char* p : {"p9", "p889812", "a", "z", "low"}) s[p] = login(p);
    post(s["p9"], 50);  // first to 50
    now += 1;
    post(s["p889812"], 50);
    post(s["a"], 50);   // at the same moment as p889812: the user id decides
    post(s["z"], 60);
    post(s["low"], 10);
    now += 5;
    post(s["p9"], 50);  // reaching it again keeps p9 where it was
    const std::vector<std::string> all{"z:60 #0", "p9:50 #1", "a:50 #1", "p889812:50 #1", "low:10 #4"};
    EXPECT_EQ(ranked(call("GET", "/v1/statistics/Default/page?max=10", s["a"]).body, 0), all);
    EXPECT_EQ(ranked(call("GET", "/v1/statistics/Default/page?start=2&max=2", s["a"]).body, 2),
              (std::vector<std::string>{"a:50 #1", "p889812:50 #1"}));
    EXPECT_EQ(ranked(call("POST", "/v1/statistics/Default/friends-page", s["a"],
                          json{{"start", 1}, {"max", 5}, {"friends", {"p9", "low", "p889812"}}})
                         .body,
                     1),
              (std::vector<std::string>{"a:50 #0", "p889812:50 #0", "low:10 #3"}));

    // Cursor pages walk the same order, numbered the same, and say where to go on.
    std::vector<std::string> walked;
    std::string path = "/v1/statistics/Default/page?max=2";
    for (int pages = 0; pages < 10; ++pages) {
        auto a = call("GET", path, s["a"]);
        ASSERT_EQ(a.status, 200) << a.body.dump();
        const auto rows = ranked(a.body, int64_t(walked.size()));
        walked.insert(walked.end(), rows.begin(), rows.end());
        if (a.body["next"].is_null()) break;
        path = "/v1/statistics/Default/page?max=2&cursor=" + a.body["next"].get<std::string>();
    }
    EXPECT_EQ(walked, all);
    EXPECT_EQ(call("GET", "/v1/statistics/Default/page?cursor=zz", s["a"]).status, 400);

    // The player's own row, and the rows around it.
    auto own = call("GET", "/v1/me/statistics/Default", s["p889812"]);
    ASSERT_EQ(own.status, 200) << own.body.dump();
    EXPECT_EQ(own.body["row"]["position"], 3);
    EXPECT_EQ(own.body["row"]["rank"], 1);
    EXPECT_EQ(ranked(call("GET", "/v1/me/statistics/Default/around?above=2&below=5", s["p889812"]).body, 1),
              (std::vector<std::string>{"p9:50 #1", "a:50 #1", "p889812:50 #1", "low:10 #4"}));
    EXPECT_EQ(ranked(call("GET", "/v1/me/statistics/Default/around?above=1&below=1", s["z"]).body, 0),
              (std::vector<std::string>{"z:60 #0", "p9:50 #1"}));
    EXPECT_EQ(call("GET", "/v1/me/statistics/Default/around?above=51", s["z"]).status, 400);
    const std::string none = login("none");
    EXPECT_EQ(call("GET", "/v1/me/statistics/Default", none).status, 404);
}

/// Players p1 ... pN on `board`, each with the value `valueSql` makes of i (reached at time i % 7, so equal
/// values are ordered by time and then by id), written straight to the tables as a bulk load would be.
void seedBoard(const std::string& conn, const std::string& board, int players, const std::string& valueSql) {
    pqxx::connection c(conn);
    pqxx::work t(c);
    t.exec_params("INSERT INTO players (user_id, display_name) SELECT 'p' || i, 'P' || i FROM generate_series(1, $1) i"
                  " ON CONFLICT DO NOTHING",
                  players);
    t.exec_params("INSERT INTO statistics (user_id, name, value, reached_at) SELECT 'p' || i, $2, " + valueSql +
                      ", i % 7 FROM generate_series(1, $1) i",
                  players, board);
    t.exec("ANALYZE");
    t.commit();
}

/// Every player's position and rank on `board` as a plain count over the whole board gives them.
std::map<std::string, std::pair<int64_t, int64_t>> countedPlaces(const std::string& conn, const std::string& board) {
    pqxx::connection c(conn);
    std::map<std::string, std::pair<int64_t, int64_t>> out;
    for (const auto& r : pqxx::work(c).exec_params(
             "SELECT user_id, row_number() OVER (ORDER BY ranking, reached_at, user_id) - 1,"
             " rank() OVER (ORDER BY ranking) - 1 FROM statistics WHERE name = $1",
             board))
        out[r[0].as<std::string>()] = {r[1].as<int64_t>(), r[2].as<int64_t>()};
    return out;
}

TEST_F(ScoresApi, ARankFromTheCountsBesideTheIndexIsTheRankACountOfTheRowsAboveGives) {
    {
        pqxx::connection c(conn);
        pqxx::work t(c);
        t.exec("INSERT INTO boards (name, sort_order) VALUES ('Fastest', 'ascending')");
        t.commit();
    }
    // Values from 0 to near the bound, so keys cross bands at every level, and a run of small ones where
    // dozens of players share each value.
    const std::string values = "CASE WHEN i % 3 = 0 THEN (i::bigint * 7919 * 7919) % 999999999 ELSE i % 40 END";
    seedBoard(conn, "Default", 3000, values);
    seedBoard(conn, "Fastest", 3000, values);
    auto check = [&](const std::string& board, const char* when) {
        const auto counted = countedPlaces(conn, board);
        int checked = 0, seen = 0;
        for (const auto& [user, place] : counted) {
            if (seen++ % 7 != 0 && user != "newcomer") continue;  // every seventh player, from all over the board
            const auto row = store->playerRow(board, user);
            ASSERT_TRUE(row) << user;
            EXPECT_EQ(std::make_pair(row->position, row->rank), place) << board << " " << user << " " << when;
            ++checked;
        }
        EXPECT_GT(checked, 300) << board;
        // A page by start and the rows around a player take their first rank from the same counts.
        for (int64_t start : {1, 13, 999, 2017}) {
            const auto page = store->page(board, start, 3);
            ASSERT_FALSE(page.empty());
            EXPECT_EQ(page[0].rank, counted.at(page[0].userId).second) << board << " start " << start << " " << when;
        }
        for (const char* user : {"p21", "p1500", "p2997"}) {
            const auto rows = store->around(board, user, 4, 1);
            ASSERT_FALSE(rows.empty());
            for (const auto& r : rows)
                EXPECT_EQ(std::make_pair(r.position, r.rank), counted.at(r.userId)) << board << " around " << user;
        }
    };
    // Summed from the changes alone (nothing folded yet), then from the counts alone.
    check("Default", "as loaded");
    check("Fastest", "as loaded");
    EXPECT_GT(store->foldRankChanges(), 0);
    check("Default", "folded");
    // Posts that improve (across bands, into a crowd of equals, to the very top), posts that do not, a
    // player new to the board, and an operator deleting a row: the counts follow every one.
    for (int i = 1; i <= 3000; i += 11) {
        // Built by append: GCC 12's Release build takes "p" + a temporary string for an overlapping copy.
        std::string user = "p";
        user += std::to_string(i);
        store->setStatistic(user, "Default", (i * 131) % 50 + (i % 2 ? 0 : 500'000'000), false, 9);
        store->setStatistic(user, "Fastest", i % 5, false, 9);
    }
    store->setStatistic("p7", "Default", 999'999'999, false, 10);
    store->setStatistic("p14", "Fastest", 0, false, 10);
    store->openSession("newcomer", scores::sha256Hex("n"), now + 10, now);
    store->setStatistic("newcomer", "Default", 20, false, 11);
    {
        pqxx::connection c(conn);
        pqxx::work t(c);
        t.exec("DELETE FROM statistics WHERE user_id IN ('p42', 'p3') ");
        t.commit();
    }
    // From the counts and the changes since, then folded again.
    check("Default", "after the posts");
    check("Fastest", "after the posts");
    store->foldRankChanges();
    check("Default", "after the posts, folded");
    check("Fastest", "after the posts, folded");
    EXPECT_EQ(store->playerRow("Default", "p7")->position, 0);
}

TEST_F(ScoresApi, AnOwnRankDeepInTheBoardReadsAFewRowsNotEveryRowAboveIt) {
    seedBoard(conn, "Default", 20000, "(i::bigint * 7919) % 1000003");
    pqxx::connection c(conn);
    const std::string last = pqxx::work(c)
                                 .exec("SELECT user_id FROM statistics ORDER BY ranking DESC, reached_at DESC,"
                                       " user_id DESC LIMIT 1")[0][0]
                                 .as<std::string>();
    // Every row each step of the plan handed up, over all its loops: a count in the ranking index hands up
    // the 19,999 above the last player.
    std::function<double(const json&)> rowsRead = [&](const json& node) {
        double rows = node.value("Actual Rows", 0.0) * node.value("Actual Loops", 1.0);
        for (const auto& child : node.value("Plans", json::array())) rows += rowsRead(child);
        return rows;
    };
    store->foldRankChanges();
    const json plan = json::parse(store->explainOwnRow("Default", last));
    const double read = rowsRead(plan[0]["Plan"]);
    EXPECT_LT(read, 3000) << plan.dump(1);
    EXPECT_EQ(store->playerRow("Default", last)->position, 19999);
}

TEST_F(ScoresApi, AFriendsPageGoesOnByCursorAsTheGlobalPagesDo) {
    start();
    std::map<std::string, std::string> s;
    // Ties across the pages' edges, and players who are nobody's friend in between.
    const std::vector<std::pair<std::string, int>> players = {{"me", 50}, {"f1", 70}, {"f2", 50}, {"f3", 50},
                                                              {"x1", 60}, {"f4", 30}, {"x2", 50}, {"f5", 10}};
    for (const auto& [name, value] : players) {
        s[name] = login(name);
        post(s[name], value);
        now += 1;
    }
    const json friends = {"f1", "f2", "f3", "f4", "f5", "nobody"};
    const auto whole = call("POST", "/v1/statistics/Default/friends-page", s["me"],
                            json{{"start", 0}, {"max", 10}, {"friends", friends}});
    const std::vector<std::string> all{"f1:70 #0", "me:50 #1", "f2:50 #1", "f3:50 #1", "f4:30 #4", "f5:10 #5"};
    EXPECT_EQ(ranked(whole.body, 0), all);
    EXPECT_TRUE(whole.body["next"].is_null());
    for (int max : {1, 2, 4}) {
        std::vector<std::string> walked;
        json ask = {{"start", 0}, {"max", max}, {"friends", friends}};
        for (int pages = 0; pages < 10; ++pages) {
            auto a = call("POST", "/v1/statistics/Default/friends-page", s["me"], ask);
            ASSERT_EQ(a.status, 200) << a.body.dump();
            const auto rows = ranked(a.body, int64_t(walked.size()));
            walked.insert(walked.end(), rows.begin(), rows.end());
            if (a.body["next"].is_null()) break;
            ASSERT_TRUE(a.body["next"].is_string()) << a.body.dump();
            ask = {{"cursor", a.body["next"]}, {"max", max}, {"friends", friends}};
        }
        EXPECT_EQ(walked, all) << "pages of " << max;
    }
    // A page by start still says where to go on from.
    const auto second = call("POST", "/v1/statistics/Default/friends-page", s["me"],
                             json{{"start", 2}, {"max", 2}, {"friends", friends}});
    EXPECT_EQ(ranked(second.body, 2), (std::vector<std::string>{"f2:50 #1", "f3:50 #1"}));
    auto rest = call("POST", "/v1/statistics/Default/friends-page", s["me"],
                     json{{"cursor", second.body["next"]}, {"max", 5}, {"friends", friends}});
    EXPECT_EQ(ranked(rest.body, 4), (std::vector<std::string>{"f4:30 #4", "f5:10 #5"}));
    for (const json& bad : {json{{"cursor", "zz"}, {"max", 2}, {"friends", friends}},
                            json{{"cursor", second.body["next"]}, {"start", 0}, {"max", 2}, {"friends", friends}},
                            json{{"cursor", 7}, {"max", 2}, {"friends", friends}}})
        EXPECT_EQ(call("POST", "/v1/statistics/Default/friends-page", s["me"], bad).status, 400) << bad.dump();
}

TEST_F(ScoresApi, LogoutEndsTheSessionAndAPlayerKeepsOnlyAFewLiveOnes) {
    settings.maxSessions = 3;
    settings.sessionSeconds = 100;
    start();
    std::vector<std::string> sessions;
    for (int i = 0; i < 4; ++i) {
        auto a = call("POST", "/v1/login", "", json{{"accessToken", accessToken("alice", now + 3600)}});
        ASSERT_EQ(a.status, 200);
        sessions.push_back(a.body["sessionToken"]);
        now += 1;
    }
    // The fourth login ended the first.
    std::vector<int> statuses;
    for (const auto& t : sessions) statuses.push_back(call("GET", "/v1/statistics/Default/page", t).status);
    EXPECT_EQ(statuses, (std::vector<int>{401, 200, 200, 200}));
    EXPECT_EQ(call("POST", "/v1/logout", sessions[1], json::object()).status, 200);
    EXPECT_EQ(call("GET", "/v1/statistics/Default/page", sessions[1]).status, 401);
    EXPECT_EQ(call("GET", "/v1/statistics/Default/page", sessions[2]).status, 200);
    EXPECT_EQ(call("POST", "/v1/logout", sessions[1], json::object()).status, 401);
    // Expired sessions of anyone go with a later login.
    now += 200;
    login("bob");
    pqxx::connection c(conn);
    EXPECT_EQ(pqxx::work(c).exec("SELECT count(*) FROM sessions WHERE user_id = 'alice'")[0][0].as<int>(), 0);
}

TEST_F(ScoresApi, ASlidingWindowLetsNoBurstThroughAtAWindowsEdge) {
    settings.rateLimit = 10;
    settings.rateWindowSeconds = 10;
    // Counted in the table on every request, and in memory (flushed between the requests and not).
    for (const char* mode : {"table", "memory", "memory, flushed"}) {
        now = 1'800'000'009;  // a second before a fixed window would start afresh
        const bool inMemory = std::string(mode) != "table", flushed = std::string(mode) == "memory, flushed";
        auto counts = inMemory ? std::make_shared<scores::RequestCounts>(*store, 10) : nullptr;
        settings.counts = counts;
        start();
        const std::string alice = login(std::string("alice_") + (inMemory ? flushed ? "f" : "m" : "t"));
        int served = 2;  // two of the ten: the login and the name
        for (int i = 0; i < 20; ++i) {
            if (i == 10) now += 1;  // over the edge
            served += call("GET", "/v1/statistics/Default/page", alice).status == 200;
            if (flushed) counts->flush(now);
        }
        EXPECT_EQ(served, 10) << mode;
        service.reset();
    }
}

TEST_F(ScoresApi, ClientsWithoutASessionAreLimitedByTheirAddress) {
    settings.addressLimit = 5;
    start();
    std::vector<int> statuses;
    for (int i = 0; i < 7; ++i)
        statuses.push_back(call("POST", "/v1/login", "", json{{"accessToken", "forged." + std::to_string(i)}}).status);
    EXPECT_EQ(statuses, (std::vector<int>{401, 401, 401, 401, 401, 429, 429}));
}

TEST_F(ScoresApi, SlowClientsStarveNobody) {
    scores::FrontSettings front;
    front.requestDeadline = std::chrono::minutes(5);  // long enough that none of them is cut off during the test
    service = std::make_unique<Running>(*store, settings, front);
    const std::string alice = login("alice");
    // More half-sent heads than a fixed pool of threads has (14 stopped the old front); the half-sent TLS
    // greeting is service_checks.py's, which has a certificate.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawClient>(service->port));
        ASSERT_TRUE(slow.back()->connected);
        ASSERT_TRUE(slow.back()->send(i % 2 ? "GET /v1/statistics/Default/page HTTP/1.1\r\nHost: x\r\nX-Slow: "
                                            : "PUT /v1/me/na"));
    }
    // Others are served while every slow one is still open and waiting.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(call("GET", "/v1/statistics/Default/page", alice).status, 200);
    EXPECT_GE(service->front.openConnections(), slow.size());
}

TEST_F(ScoresApi, ARequestHeadMustArriveWithinOneDeadlineNotOnePerRead) {
    scores::FrontSettings front;
    front.requestDeadline = std::chrono::milliseconds(300);
    service = std::make_unique<Running>(*store, settings, front);
    RawClient slow(service->port);
    ASSERT_TRUE(slow.send("GET /v1/statistics/Default/page HTTP/1.1\r\n"));
    // One header byte at a time, each well within any per-read timeout, for far longer than the deadline:
    // the service ends the connection long before the head is whole.
    std::atomic<bool> cutOff{false};
    std::thread trickle([&] {
        for (int i = 0; i < 20000 && !cutOff; ++i) {
            if (!slow.send("x")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const std::string answer = slow.readSome();  // returns when the service closes (or answers)
    cutOff = true;
    trickle.join();
    EXPECT_EQ(answer.find("200 OK"), std::string::npos) << answer;
}

TEST_F(ScoresApi, OneAddressHoldsOnlyItsShareOfConnections) {
    scores::FrontSettings front;
    front.maxPerAddress = 3;
    service = std::make_unique<Running>(*store, settings, front);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>(service->port));
        // An answered request shows the connection was taken (and it stays open, kept alive).
        ASSERT_TRUE(held.back()->send("GET /v1/nothing HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_NE(held.back()->readSome().find("404"), std::string::npos);
    }
    RawClient over(service->port);
    ASSERT_TRUE(over.connected);  // the kernel accepts it; the service closes it at once
    over.send("GET /v1/nothing HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(over.readSome(), "");
}

}  // namespace
