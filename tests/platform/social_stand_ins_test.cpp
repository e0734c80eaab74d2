// The social network stand-in and the embedded leaderboard service, without a scene: a frame counter for
// a clock, and pumps where the frame loop would run them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/log.h"
#include "platform/leaderboard_client.h"
#include "platform/leaderboard_service.h"
#include "platform/social_network.h"

namespace {

using platform::EmbeddedLeaderboardService;
using platform::LeaderboardRow;
using platform::LocalSocialNetwork;
using Answer = LocalSocialNetwork::Answer;

// Every test gets a folder of its own with one social.json and one leaderboard.sqlite. Several
// networks on it, each with another profile name, act as several phones; they share the log and
// the frame count, so time passes for all of them at once.
class SocialStandInsTest : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp writes the name it chose over the XXXXXX, so it needs a string it may change,
        // and the result is read back from that same string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "dicefuse-standins-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // The form with an error code does not throw, so a folder that cannot be removed does not
        // fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    /// The network as the store `profile` of this folder sees it.
    std::unique_ptr<LocalSocialNetwork> phone(const std::string& profile) {
        auto n = std::make_unique<LocalSocialNetwork>(log, clock, dir + "/social.json", profile);
        n->init(nullptr, nullptr);
        return n;
    }
    // The file is the same whichever network is passed, so two services made here work on one
    // leaderboard. The network is where the service looks up tokens and friends.
    std::unique_ptr<EmbeddedLeaderboardService> service(LocalSocialNetwork& directory) {
        return std::make_unique<EmbeddedLeaderboardService>(log, clock, directory, dir + "/leaderboard.sqlite");
    }
    // The clock moves first, then the networks are pumped and after them the services. With 10
    // frames, a request made on frame 4 is answered in the last round, on frame 14. What is not
    // listed gets no pump, though its clock moves on as well.
    void frames(int n, std::initializer_list<LocalSocialNetwork*> networks,
                std::initializer_list<EmbeddedLeaderboardService*> services = {}) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            for (auto* x : networks) x->pump();
            for (auto* s : services) s->pump();
        }
    }
    // The login takes three frames until the question can be answered and one more until the
    // session stands. The account's name is the id plus " Name", so its first name is the id. A
    // failed ASSERT leaves only this helper; the test that called it goes on.
    void logIn(LocalSocialNetwork& n, const std::string& id) {
        n.putAccount(id, id + " Name");
        n.setProfileAccount(id);
        n.logInWithReadPermissions({"public_profile"}, nullptr);
        frames(3, {&n});
        ASSERT_TRUE(n.answer(Answer::Accept));
        frames(1, {&n});
        ASSERT_TRUE(n.isLoggedIn());
    }
    /// A service ticket for the network's logged-in player.
    std::string ticketOf(LocalSocialNetwork& n, EmbeddedLeaderboardService& s) {
        // The network need not be the one the service was made with: accounts and sessions lie in
        // the shared file, so the service of one phone can log in the player of another.
        std::string ticket, error;
        s.loginWithSocialToken("T", n.accessToken(), [&](const std::string& e, const std::string& t) {
            error = e;
            ticket = t;
        });
        frames(10, {&n}, {&s});
        EXPECT_EQ(error, "");
        return ticket;
    }
    // Asks and then runs the ten frames an answer takes, so the callback has written the rows
    // before they are returned. The start counts from 0, and an error fails the test and gives an
    // empty page.
    std::vector<LeaderboardRow> page(EmbeddedLeaderboardService& s, LocalSocialNetwork& n, const std::string& ticket,
                                     bool friendsOnly, int start = 0, int count = 10, const std::string& stat = "Default") {
        std::vector<LeaderboardRow> rows;
        s.leaderboard(ticket, stat, friendsOnly, start, count, [&](const std::string& e, const std::vector<LeaderboardRow>& r) {
            EXPECT_EQ(e, "");
            rows = r;
        });
        frames(10, {&n}, {&s});
        return rows;
    }
    void post(EmbeddedLeaderboardService& s, LocalSocialNetwork& n, const std::string& ticket, int value,
              const std::string& stat = "Default") {
        std::string error = "no answer";
        // Sets the display name to the bare id, which is why the pages in these tests show "ann"
        // and not "ann Name".
        s.updateDisplayName(ticket, n.userId(), [](const std::string&) {});
        // The error starts as "no answer", so a post whose answer never came fails the check below
        // just as a refused one does.
        s.updateStatistic(ticket, stat, value, [&](const std::string& e) { error = e; });
        frames(10, {&n}, {&s});
        EXPECT_EQ(error, "");
    }

    std::string dir;
    engine::Log log;
    uint64_t frame = 0;
    platform::FrameQueue::Clock clock = [this] { return frame; };
};

TEST_F(SocialStandInsTest, AnswersArriveOnALaterFrameNeverInsideTheCall) {
    auto n = phone("a.sqlite");
    logIn(*n, "ann");
    int answers = 0;
    n->api("/me?fields=first_name", [&](const platform::GraphResult& r) {
        ++answers;
        EXPECT_EQ(r.resultDictionary.at("first_name"), "ann");
    });
    EXPECT_EQ(answers, 0);
    // Nine pumps must bring nothing and the tenth the answer, so the delay is pinned from both
    // sides.
    frames(9, {n.get()});
    EXPECT_EQ(answers, 0) << "an answer takes 10 frames";
    frames(1, {n.get()});
    EXPECT_EQ(answers, 1);
}

TEST_F(SocialStandInsTest, TheSessionIsKeptPerStoreAndTheAccountsAreSharedByTheFolder) {
    {
        // The inner scope ends this network before the next one opens the same store, so what is
        // found again can only come from the file.
        auto a = phone("a.sqlite");
        logIn(*a, "ann");
    }
    auto again = phone("a.sqlite");
    EXPECT_TRUE(again->isLoggedIn()) << "a restart is still logged in";
    EXPECT_EQ(again->userId(), "ann");
    auto other = phone("b.sqlite");
    EXPECT_FALSE(other->isLoggedIn()) << "another store has its own session";
    EXPECT_EQ(other->nameOf("ann"), "ann Name") << "but the same accounts";
    // No frame runs between the logout and the new network, so logOut() has to write the file
    // before it returns.
    again->logOut();
    EXPECT_FALSE(phone("a.sqlite")->isLoggedIn());
}

TEST_F(SocialStandInsTest, GraphQueriesAnswerNamesFriendsAndPicturesDrawnFromTheName) {
    auto n = phone("a.sqlite");
    n->putAccount("bo", "Bo Berg");
    logIn(*n, "ann");
    // The friendship is made after both accounts exist; the /me/friends case below relies on it.
    n->makeFriends("ann", "bo");
    struct Case {
        const char* path;
        const char* raw;
    };
    // The expected texts are exact: no spaces, keys in alphabetical order, and the id is there
    // even when only a name was asked for. "/me" stands for ann, who is logged in; a picture's
    // text holds only its size.
    for (const Case& c : {Case{"/me?fields=first_name", R"({"first_name":"ann","id":"ann"})"},
                          Case{"/bo?fields=name", R"({"id":"bo","name":"Bo Berg"})"},
                          Case{"/me/friends", R"({"data":[{"id":"bo","name":"Bo Berg"}]})"},
                          Case{"/bo/picture?type=square&width=100&height=100", R"({"height":100,"width":100})"}}) {
        platform::GraphResult got;
        n->api(c.path, [&](const platform::GraphResult& r) { got = r; });
        frames(10, {n.get()});
        EXPECT_EQ(got.error, "") << c.path;
        EXPECT_EQ(got.rawResult, c.raw) << c.path;
    }
    platform::GraphResult picture;
    n->api("/bo/picture?type=square&width=100&height=100", [&](const platform::GraphResult& r) { picture = r; });
    frames(10, {n.get()});
    ASSERT_TRUE(picture.texture.has_value());
    // The picture is a sprite name worked out from the id and the name, with no image behind it.
    // It starts with "avatar:" and ends with the name's first letter, here the B of "Bo Berg".
    EXPECT_EQ(picture.texture->sprite, LocalSocialNetwork::avatarSprite("bo", "Bo Berg"));
    EXPECT_EQ(picture.texture->sprite.substr(0, 7), "avatar:");
    EXPECT_EQ(picture.texture->sprite.back(), 'B');
    platform::GraphResult unknown;
    n->api("/nobody?fields=name", [&](const platform::GraphResult& r) { unknown = r; });
    frames(10, {n.get()});
    // An id without an account still gets its answer after the usual ten frames, as an error and
    // not as silence.
    EXPECT_EQ(unknown.error, "unknown user");
}

TEST_F(SocialStandInsTest, AnUnchangedDataFileIsNotReadAgainAndAChangeByAnotherStoreIsSeen) {
    auto a = phone("a.sqlite");
    auto b = phone("b.sqlite");
    logIn(*a, "ann");
    b->putAccount("bo", "Bo Berg");
    // Asks over one network and hands back the answer. The other network, b, is not pumped at all:
    // its putAccount writes the file without a frame.
    auto ask = [&](const std::string& path) {
        platform::GraphResult got;
        a->api(path, [&](const platform::GraphResult& r) { got = r; });
        frames(10, {a.get()});
        EXPECT_EQ(got.error, "") << path;
        return got;
    };
    EXPECT_EQ(ask("/bo?fields=name").resultDictionary.at("name"), "Bo Berg") << "another store's account";
    // Taken after the first answer, so the checks below count only the reads from here on,
    // whatever logging in cost.
    const int reads = a->fileReads();
    // A page's worth of rows: a name and a picture each, and the directory's looks.
    for (int row = 0; row < 10; ++row) {
        // Ten rows with two queries each make twenty answers, and the count of reads must not move
        // for any of them.
        ask("/bo?fields=name");
        ask("/me/picture?type=square&width=64&height=64");
    }
    EXPECT_EQ(a->friendsOf("ann").size(), 0u);
    EXPECT_EQ(a->accountOfToken(a->accessToken()), "ann");
    EXPECT_EQ(a->fileReads(), reads) << "the file did not change";

    b->putAccount("bo", "Bo Renamed");
    EXPECT_EQ(ask("/bo?fields=name").resultDictionary.at("name"), "Bo Renamed");
    // One read for one change: the query that follows finds the new name, and the file is not
    // opened a second time for the same state.
    EXPECT_EQ(a->fileReads(), reads + 1) << "read once for the change";

    a->putAccount("cy", "Cy Cole");
    // Two writes of its own, after which the answer shows the new friend while the count stays at
    // reads + 1.
    a->makeFriends("ann", "cy");
    EXPECT_EQ(ask("/me/friends").rawResult, R"({"data":[{"id":"cy","name":"Cy Cole"}]})");
    EXPECT_EQ(a->fileReads(), reads + 1) << "its own writes are not read back";
    EXPECT_EQ(b->accountOfToken(a->accessToken()), "ann") << "the other store sees the session";
    EXPECT_EQ(b->nameOf("cy"), "Cy Cole");

    // A file put there by hand (in place, no rename) is seen too.
    std::ofstream(dir + "/social.json", std::ios::trunc)
        << R"({"accounts": {"ann": {"name": "Ann Hand", "friends": []}}, "profiles": {"a.sqlite": {"account": "ann", "token": ")"
        << a->accessToken() << R"("}}})";
    EXPECT_EQ(ask("/me?fields=name").resultDictionary.at("name"), "Ann Hand");
    // The second change costs the second read: reads + 1 was bo's new name, reads + 2 is this
    // file.
    EXPECT_EQ(a->fileReads(), reads + 2);
}

TEST_F(SocialStandInsTest, ADamagedDataFileIsMovedAsideLoggedAndTheNetworkStartsEmpty) {
    // The stream closes at the end of the statement, so the damaged text is on disk before the
    // network opens the file.
    std::ofstream(dir + "/social.json") << "{ not json";
    auto n = phone("a.sqlite");
    EXPECT_TRUE(log.contains("is not a social data file; moved to " + dir + "/social.json.damaged"));
    std::ifstream aside(dir + "/social.json.damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), "{ not json") << "kept as it was";
    EXPECT_FALSE(n->isLoggedIn());
    logIn(*n, "ann");
    // Opened afresh and without a frame: the login has to be in the new file already.
    EXPECT_TRUE(phone("a.sqlite")->isLoggedIn()) << "and writes a sound one";
}

TEST_F(SocialStandInsTest, APlayerChangesOnlyTheirOwnRow) {
    auto a = phone("a.sqlite");
    auto b = phone("b.sqlite");
    logIn(*a, "ann");
    logIn(*b, "bo");
    // Two services on one file, each over its own phone, so the rows have to meet in the database
    // and not in memory.
    auto sa = service(*a);
    auto sb = service(*b);
    const std::string ta = ticketOf(*a, *sa), tb = ticketOf(*b, *sb);
    ASSERT_NE(ta, tb);
    post(*sa, *a, ta, 50);
    post(*sb, *b, tb, 70);
    post(*sa, *a, ta, 60);  // a better post replaces the value, and only ann's
    const auto rows = page(*sa, *a, ta, false);
    // Three posts and two rows: ann's 60 took the place of her 50 and left bo's 70 alone.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].displayName, "bo");
    EXPECT_EQ(rows[0].value, 70);
    EXPECT_EQ(rows[1].displayName, "ann");
    EXPECT_EQ(rows[1].value, 60);
    std::string error;
    sa->updateStatistic("a forged ticket", "Default", 999, [&](const std::string& e) { error = e; });
    frames(10, {a.get()}, {sa.get()});
    EXPECT_EQ(error, "not logged in to the service");
    // The refused 999 would stand above everything, so 70 at the top shows that it was not stored.
    EXPECT_EQ(page(*sa, *a, ta, false)[0].value, 70);
    // Goes through every line logged so far: neither the service ticket nor the access token may
    // be written there.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(ta), std::string::npos) << line;
        EXPECT_EQ(line.find(a->accessToken()), std::string::npos) << line;
    }
}

TEST_F(SocialStandInsTest, AFriendsPageRanksThePlayerAndFriendsAmongThemselves) {
    auto a = phone("a.sqlite");
    auto b = phone("b.sqlite");
    auto c = phone("c.sqlite");
    logIn(*a, "ann");
    logIn(*b, "bo");
    logIn(*c, "cy");
    // Only cy is ann's friend. bo has the best score and must be missing from the friends page, so
    // the page cannot be a cut from the top of the board.
    a->makeFriends("ann", "cy");
    auto s = service(*a);
    post(*s, *b, ticketOf(*b, *s), 90);
    post(*s, *c, ticketOf(*c, *s), 40);
    const std::string ta = ticketOf(*a, *s);
    post(*s, *a, ta, 60);
    const auto friends = page(*s, *a, ta, true);
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0].displayName, "ann");
    // Positions are counted within the page's own circle: of 90, 60 and 40, ann's 60 is second on
    // the whole board but first among ann and cy.
    EXPECT_EQ(friends[0].position, 0) << "the best of them is position 0";
    EXPECT_EQ(friends[1].displayName, "cy");
    EXPECT_EQ(friends[1].position, 1);
    // Start 1 skips bo's 90. The first row still says position 1, as positions count from the top
    // of the board and not of the page.
    const auto second = page(*s, *a, ta, false, 1, 10);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].position, 1) << "a page from start 1";
    EXPECT_EQ(second[0].displayName, "ann");
}

TEST_F(SocialStandInsTest, APostKeepsTheBestAndEqualValuesShareARankInTheOrderTheyWereReached) {
    // As the score server ranks: the embedded service gives the game the same answers.
    auto a = phone("a.sqlite");
    auto b = phone("b.sqlite");
    auto c = phone("c.sqlite");
    logIn(*a, "zed");
    logIn(*b, "amy");
    logIn(*c, "cal");
    auto s = service(*a);
    const std::string tz = ticketOf(*a, *s), ta = ticketOf(*b, *s), tc = ticketOf(*c, *s);
    post(*s, *a, tz, 50);  // zed reaches 50 first; amy's id would come first in account order
    post(*s, *b, ta, 50);
    post(*s, *c, tc, 70);
    post(*s, *c, tc, 10);  // a lower post changes nothing
    post(*s, *a, tz, 50);  // nor does reaching the same value again
    std::vector<std::string> got;
    for (const auto& r : page(*s, *a, tz, false))
        got.push_back(r.displayName + ":" + std::to_string(r.value) + " @" + std::to_string(r.position) + " #" +
                      std::to_string(r.rank));
    // A rank is the number of better values: only cal's 70 is above 50, so zed and amy both get 1
    // and differ in position. Had the last post counted as reaching 50 anew, zed would stand
    // behind amy; had the post of 10 replaced cal's best, cal would be last.
    EXPECT_EQ(got, (std::vector<std::string>{"cal:70 @0 #0", "zed:50 @1 #1", "amy:50 @2 #1"}));
    // Start 2 leaves only amy on the page. Counted within the page her rank would be 0; counted
    // over the board it is 1.
    const auto second = page(*s, *a, tz, false, 2, 10);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].rank, 1) << "a rank counts the whole board, not the page";

    bool found = false;
    platform::LeaderboardRow own;
    s->playerRow(ta, "Default", [&](const std::string& e, bool f, const platform::LeaderboardRow& r) {
        EXPECT_EQ(e, "");
        found = f;
        own = r;
    });
    frames(10, {b.get()}, {s.get()});
    EXPECT_TRUE(found);
    // Agrees with the page above: position 2 and rank 1 for amy, whether the row is asked for
    // alone or as part of a page.
    EXPECT_EQ(own.position, 2);
    EXPECT_EQ(own.rank, 1);
    EXPECT_EQ(own.value, 50);
    // found is still true from the answer before, so it turning false also shows that this
    // callback ran. Having no score is no error: the text stays empty.
    s->playerRow(ta, "Other", [&](const std::string& e, bool f, const platform::LeaderboardRow&) {
        EXPECT_EQ(e, "");
        found = f;
    });
    frames(10, {b.get()}, {s.get()});
    EXPECT_FALSE(found) << "no value on that board";
}

/// The file as plain SQL sees it, for a look behind the service.
class Sql {
public:
    // sqlite3_open makes the file if there is none, which is how the tests below lay down an older
    // file before the service first opens it.
    explicit Sql(const std::string& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
    ~Sql() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        // SQLite allocates the text only on failure. It has to be released with sqlite3_free,
        // which accepts null, and it may not be streamed while null.
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "") << sql;
        sqlite3_free(message);
    }
    /// The first column of every row, as text.
    std::vector<std::string> column(const std::string& sql, int index = 0) {
        // The index counts columns from 0; callers that leave it out get the first.
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_) << sql;
        // The statement is null if it could not be prepared: the result is then empty and the
        // expectation above has already failed.
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, index));
            // Copied at once, as SQLite's pointer holds only until the next step. A NULL column
            // becomes an empty text.
            out.push_back(t ? t : "");
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST_F(SocialStandInsTest, AnOldFileGetsThePageIndexInPlaceAndKeepsItsRows) {
    auto a = phone("a.sqlite");
    logIn(*a, "ann");
    {
        // A file from before the verified mark, the tie order and the index.
        Sql old(dir + "/leaderboard.sqlite");
        // No user_version is set, so the file reads as version 0, the state before any migration.
        old.exec("CREATE TABLE players (account TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '')");
        old.exec("CREATE TABLE statistics (account TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL,"
                 " PRIMARY KEY (account, name))");
        old.exec("INSERT INTO players VALUES ('ann', 'Ann'), ('bo', 'Bo'), ('cy', 'Cy'), ('dee', 'Dee')");
        // Ann and Cy tie at 60 with nothing that says who was first. bo has a second board, so the
        // migration is also seen to keep the boards apart.
        old.exec("INSERT INTO statistics VALUES ('ann', 'Default', 60), ('bo', 'Default', 90), ('cy', 'Default', 60),"
                 " ('dee', 'Default', 10), ('bo', 'Other', 5)");
    }
    {
        auto s = service(*a);
        const std::string t = ticketOf(*a, *s);
        std::vector<std::string> got;
        for (const auto& r : page(*s, *a, t, false))
            got.push_back(r.displayName + ":" + std::to_string(r.value) + " @" + std::to_string(r.position) + " #" +
                          std::to_string(r.rank));
        // The old ties fall back to account order, ann before cy, and share rank 1, the one better
        // value being Bo's 90. Dee has three better values above and gets rank 3. Ann logged in
        // here but posted nothing, so her old name stays.
        EXPECT_EQ(got, (std::vector<std::string>{"Bo:90 @0 #0", "Ann:60 @1 #1", "Cy:60 @2 #1", "Dee:10 @3 #3"}));
        // Start 2 with two rows gives Cy and Dee. Cy's rank is 1 although the page begins at
        // position 2, as Ann's equal 60 lies on the page before.
        ASSERT_EQ(page(*s, *a, t, false, 2, 2).size(), 2u);
        EXPECT_EQ(page(*s, *a, t, false, 2, 2)[0].rank, 1) << "a later page counts the ties before it";
        EXPECT_EQ(page(*s, *a, t, false, 0, 10, "Other").at(0).displayName, "Bo");
    }
    // Opened only after the service is gone from its scope, so what is seen here is what it left
    // on disk.
    Sql file(dir + "/leaderboard.sqlite");
    // Compared with the service's own number and not a written one, so a further migration does
    // not break this check.
    EXPECT_EQ(file.column("PRAGMA user_version"),
              std::vector<std::string>{std::to_string(EmbeddedLeaderboardService::schemaVersion())});
    EXPECT_EQ(file.column("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'statistics'"
                          " AND name IN ('statistics_page', 'statistics_reached') ORDER BY name"),
              (std::vector<std::string>{"statistics_page", "statistics_reached"}));
    // The five rows put in above, no more: neither the migration nor a login adds a score.
    EXPECT_EQ(file.column("SELECT count(*) FROM statistics"), std::vector<std::string>{"5"});
    // Opened again, the migrated file is left as it is.
    auto again = service(*a);
    EXPECT_EQ(page(*again, *a, ticketOf(*a, *again), false).size(), 4u);
    EXPECT_FALSE(log.contains("cannot migrate"));
}

TEST_F(SocialStandInsTest, AFileWithThePageIndexGetsTheReachedIndexInPlaceAndNewBestsStillRankAfterOldTies) {
    auto a = phone("a.sqlite");
    logIn(*a, "ann");
    {
        // A file as the first migration left it: the page index, but nothing over `reached` alone.
        Sql old(dir + "/leaderboard.sqlite");
        old.exec("CREATE TABLE players (account TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '')");
        old.exec("CREATE TABLE statistics (account TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL,"
                 " verified INTEGER NOT NULL DEFAULT 0, reached INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (account, name))");
        old.exec("CREATE INDEX statistics_page ON statistics (name, value DESC, reached, account)");
        // Tells the service that the first migration is done, so only what comes after it may run.
        // Making the page index a second time would fail.
        old.exec("PRAGMA user_version = 1");
        old.exec("INSERT INTO players VALUES ('bo', 'Bo'), ('cy', 'Cy')");
        // Bo reached 40 late (reached 9, on another board's counter too); Cy reached it early.
        old.exec("INSERT INTO statistics VALUES ('bo', 'Default', 40, 0, 9), ('cy', 'Default', 40, 0, 2),"
                 " ('cy', 'Other', 3, 0, 7)");
    }
    {
        auto s = service(*a);
        const std::string t = ticketOf(*a, *s);
        // A new best takes the highest counter in the file plus one. The highest is bo's 9, so ann
        // gets 10, and the tie at 40 runs cy 2, bo 9, ann 10.
        post(*s, *a, t, 40);  // ties with both: reached after every post so far, so it ranks last of the three
        std::vector<std::string> got;
        for (const auto& r : page(*s, *a, t, false)) got.push_back(r.displayName + ":" + std::to_string(r.value));
        EXPECT_EQ(got, (std::vector<std::string>{"Cy:40", "Bo:40", "ann:40"}));
    }
    Sql file(dir + "/leaderboard.sqlite");
    EXPECT_EQ(file.column("PRAGMA user_version"),
              std::vector<std::string>{std::to_string(EmbeddedLeaderboardService::schemaVersion())});
    EXPECT_EQ(file.column("SELECT name FROM sqlite_master WHERE type = 'index' AND name = 'statistics_reached'"),
              std::vector<std::string>{"statistics_reached"});
    // Read from the file itself, as the page shows only the order and not the counter behind it.
    EXPECT_EQ(file.column("SELECT reached FROM statistics WHERE account = 'ann'"), std::vector<std::string>{"10"});
    // Three old rows and ann's new one.
    EXPECT_EQ(file.column("SELECT count(*) FROM statistics"), std::vector<std::string>{"4"});
    EXPECT_FALSE(log.contains("cannot migrate"));
}

TEST_F(SocialStandInsTest, PagesAndRanksAreReadOffTheIndexNeverAScanOrASortOfTheBoard) {
    auto a = phone("a.sqlite");
    logIn(*a, "ann");
    {
        auto s = service(*a);
        post(*s, *a, ticketOf(*a, *s), 10);  // makes and migrates the file
    }
    Sql file(dir + "/leaderboard.sqlite");
    // A counting query makes the accounts p1 to p2000 in one statement, without a post and its ten
    // frames for each.
    file.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
              " INSERT INTO players (account, display_name) SELECT 'p' || i, 'P' || i FROM n");
    // rowid % 97 spreads the values over 0 to 96, so each is shared by about twenty players and
    // ties are common, while rowid as the counter stays different for each. ann is left out: she
    // has a row on this board, and account and name together are the primary key.
    file.exec("INSERT INTO statistics (account, name, value, reached) SELECT account, 'Default', rowid % 97, rowid"
              " FROM players WHERE account <> 'ann'");
    // One statement of the service, the index use its plan has to show, and whether it may sort.
    struct Case {
        std::string sql;
        const char* search;  ///< how the statistics are reached
        bool sortAllowed;    ///< a friends page sorts the player's friends, never the board
    };
    // The statements come from the service itself, so the plan checked is that of the SQL the game
    // runs. "value>?" in a plan means that counting the better rows starts at the index and does
    // not read the whole board.
    for (const Case& c : {Case{EmbeddedLeaderboardService::pageSql(false), "statistics_page (name=?)", false},
                          Case{EmbeddedLeaderboardService::rankSql(false), "statistics_page (name=? AND value>?)", false},
                          Case{EmbeddedLeaderboardService::pageSql(true), "(account=? AND name=?)", true},
                          Case{EmbeddedLeaderboardService::rankSql(true), "(account=? AND name=?)", true},
                          Case{EmbeddedLeaderboardService::playerRowSql(), "statistics_page (name=? AND value>?)", false},
                          // Recording a score takes the next counter off the end of an index, not a pass
                          // over every best of every board.
                          Case{EmbeddedLeaderboardService::storeSql(), "COVERING INDEX statistics_reached", false}}) {
        // EXPLAIN QUERY PLAN only describes the statement and does not run it, so the parameters
        // can stay unbound. Its fourth column, index 3, holds the text of each step.
        const std::vector<std::string> plan = file.column("EXPLAIN QUERY PLAN " + c.sql, 3);
        std::string all;
        for (const auto& step : plan) all += step + "\n";
        for (const auto& step : plan) {
            // A step that begins with SCAN goes through a whole table or index, one with SEARCH
            // jumps to the rows it needs. rfind with position 0 makes this a "starts with".
            EXPECT_NE(step.rfind("SCAN s", 0), 0u) << all << c.sql;
            EXPECT_NE(step.rfind("SCAN o", 0), 0u) << all << c.sql;
            EXPECT_NE(step.rfind("SCAN p", 0), 0u) << all << c.sql;
            if (!c.sortAllowed) {
                // "TEMP B-TREE" is how SQLite names a sort of its own. Without it the rows come
                // out of the index already in order.
                EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos) << all << c.sql;
            }
        }
        EXPECT_NE(all.find(c.search), std::string::npos) << all << c.sql;
        if (c.sortAllowed) {
            EXPECT_EQ(all.find("statistics_page"), std::string::npos) << "a friends page never walks the board\n" << all;
        }
    }
}

TEST_F(SocialStandInsTest, TextsAreBoundNeverPartOfTheSql) {
    auto a = phone("a.sqlite");
    logIn(*a, "ann");
    auto s = service(*a);
    const std::string t = ticketOf(*a, *s);
    // Pasted between quotes, this name would end the text and drop the table. Bound, it is a board
    // name like any other.
    const std::string odd = "x'); DROP TABLE statistics; --";
    post(*s, *a, t, 5, odd);
    // A second post, to a plain board, shows that the table is still there and that the two boards
    // keep their own values, 5 and 7.
    post(*s, *a, t, 7);
    EXPECT_EQ(page(*s, *a, t, false, 0, 10, odd).at(0).value, 5);
    EXPECT_EQ(page(*s, *a, t, false).at(0).value, 7);
}

TEST_F(SocialStandInsTest, TwoRunsOnOneFolderShareOneLeaderboard) {
    auto a = phone("a.sqlite");
    logIn(*a, "ann");
    {
        // The first service is gone before the second one opens the file, so ann's score can only
        // come from disk.
        auto s = service(*a);
        post(*s, *a, ticketOf(*a, *s), 33);
    }
    auto b = phone("b.sqlite");
    logIn(*b, "bo");
    auto s = service(*b);
    const auto rows = page(*s, *b, ticketOf(*b, *s), false);
    // bo logged in but posted nothing, so only ann has a row; a login alone puts nobody on the
    // board.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].displayName, "ann");
    EXPECT_EQ(rows[0].value, 33);
}

TEST_F(SocialStandInsTest, AServiceLoginIsRefusedWithoutTitleIdOrValidTokenOrWhenTheServiceIsDown) {
    auto a = phone("a.sqlite");
    logIn(*a, "ann");
    auto s = service(*a);
    struct Case {
        std::string titleId, token;
        bool up;
        const char* error;
    };
    // Each case breaks one thing and leaves the other two good, so each error text can have only
    // one cause.
    for (const Case& c : {Case{"", a->accessToken(), true, "no title id"},
                          Case{"T", "made-up", true, "the social network token is not valid"},
                          Case{"T", a->accessToken(), false, "the service refused the login"}}) {
        // Set for every case, not just the last, so no case inherits the setting of the one
        // before.
        s->settings().loginSucceeds = c.up;
        // The ticket starts as "unset", so finding it empty shows that the refusal was handed
        // over, and without a ticket.
        std::string error, ticket = "unset";
        s->loginWithSocialToken(c.titleId, c.token, [&](const std::string& e, const std::string& t) {
            error = e;
            ticket = t;
        });
        frames(10, {a.get()}, {s.get()});
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ticket, "");
    }
}

/// What a record check was given and did; kept by the test, as the service drops a check once it is done.
struct Tally {
    // steps is what the whole check needs, done how far it has come; done never passes steps.
    uint64_t steps = 0, done = 0;
    // One entry per call to advance(): what it was allowed and what it used. With 150 steps and a
    // budget of 100 the budgets are 100, 100 and the slices 100, 50.
    std::vector<uint64_t> budgets, slices;
};

/// A record check that needs `tally.steps` steps, counting into `tally`.
struct CountedCheck : platform::RecordCheck {
    CountedCheck(std::shared_ptr<Tally> tally, bool verified) : tally(std::move(tally)), verified(verified) {}
    // Empty as long as steps remain; the verdict comes from the same call that takes the last
    // step. With 150 steps and a budget of 100 the first call returns nothing and the second the
    // verdict.
    std::optional<platform::RecordVerdict> advance(uint64_t budget) override {
        Tally& t = *tally;
        t.budgets.push_back(budget);
        // Takes no more than is left, so the last slice may be short and the subtraction cannot go
        // below zero.
        const uint64_t now = std::min(budget, t.steps - t.done);
        t.done += now;
        t.slices.push_back(now);
        if (t.done < t.steps) return std::nullopt;
        return platform::RecordVerdict{verified, verified ? "" : "the replay does not match the record"};
    }
    std::shared_ptr<Tally> tally;
    bool verified;
};

TEST_F(SocialStandInsTest, WithoutThreadsAPostsReplayRunsInBoundedSlicesAcrossFramesAndLaterAnswersWaitForIt) {
    auto n = phone("a.sqlite");
    logIn(*n, "ann");
    auto s = service(*n);
    const std::string ticket = ticketOf(*n, *s);
    ASSERT_NE(ticket, "");
    // Done and answered before the measured part begins, so it does not stand in the line of
    // answers timed below.
    s->updateDisplayName(ticket, "ann", nullptr);
    frames(10, {n.get()}, {s.get()});

    std::vector<std::shared_ptr<Tally>> checks;
    s->settings().sliceChecks = true;
    // With 100 steps a frame, the two records below need more than one frame each, and the long
    // one more frames than a plain answer takes.
    s->settings().checkStepsPerFrame = 100;
    s->settings().requireVerified = true;
    // The check in one piece may be asked only about a post without a record; with a record it
    // would do all the work in one frame, and the test fails.
    s->settings().verifier = [](const std::string& record, int) -> platform::RecordVerdict {
        if (!record.empty()) ADD_FAILURE() << "the whole check of a record ran in one go";
        return {false, "no record of the game came with it"};
    };
    // Makes one check per record and keeps its tally here: 2500 steps for "long", 150 for any
    // other, and a bad verdict for "forged" alone.
    s->settings().slicedVerifier = [&](const std::string& record, int) {
        checks.push_back(std::make_shared<Tally>());
        checks.back()->steps = record == "long" ? 2500 : 150;
        return std::make_unique<CountedCheck>(checks.back(), record != "forged");
    };
    // Asked in this order within one frame: a long verified game, a forged one, then a page of the ranking.
    const uint64_t asked = frame;
    std::vector<std::string> order;
    std::map<std::string, uint64_t> at;
    std::string longError = "no answer", forgedError = "no answer";
    std::vector<LeaderboardRow> rows;
    s->updateStatistic(ticket, "Default", 900, "long", [&](const std::string& e) {
        longError = e, order.push_back("long"), at["long"] = frame;
    });
    s->updateStatistic(ticket, "Other", 950, "forged", [&](const std::string& e) {
        forgedError = e, order.push_back("forged"), at["forged"] = frame;
    });
    s->leaderboard(ticket, "Default", false, 0, 10, [&](const std::string& e, const std::vector<LeaderboardRow>& r) {
        EXPECT_EQ(e, "");
        rows = r, order.push_back("page"), at["page"] = frame;
    });
    // Counted before any frame has run: each post makes its check when it is asked, not when its
    // answer is due.
    ASSERT_EQ(checks.size(), 2u);
    // Stops as soon as all three answers are in; the limit of 40 keeps a lost answer from hanging
    // the test, and the 27 frames needed fit well within it.
    for (int i = 0; i < 40 && order.size() < 3; ++i) frames(1, {n.get()}, {s.get()});

    ASSERT_EQ(order, (std::vector<std::string>{"long", "forged", "page"})) << "answers keep the order they were asked in";
    // 2500 steps at 100 a frame: the long check needs 25 frames, more than the 10 an answer takes, and its
    // answer comes on the frame its last slice ran; the forged one's 150 steps ran in the two frames after.
    EXPECT_EQ(at["long"] - asked, 25u);
    // The second check starts only when the first is done: 25 frames for the long one and two for
    // 100 and 50 steps make 27.
    EXPECT_EQ(at["forged"] - asked, 27u);
    EXPECT_EQ(at["page"], at["forged"]) << "the page was due long before and waited only for the posts before it";
    for (const auto& c : checks) {
        EXPECT_EQ(c->done, c->steps);
        // Each call is offered the full 100, even the last one for the forged record, which has
        // only 50 steps left.
        for (const uint64_t b : c->budgets) EXPECT_EQ(b, 100u);
        for (const uint64_t did : c->slices) EXPECT_LE(did, 100u);
    }
    EXPECT_EQ(checks[0]->slices.size(), 25u);
    EXPECT_EQ(checks[1]->slices.size(), 2u);
    EXPECT_EQ(longError, "");
    EXPECT_EQ(forgedError, std::string(platform::kNotVerified) + "the replay does not match the record");
    // The page was asked before the long post was decided and still shows its 900, as it is read
    // after the posts ahead of it are settled. The refused 950 was for another board.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, 900);
    EXPECT_TRUE(rows[0].verified);

    // A post without a record is decided when due, as before: nothing to slice.
    std::string plain = "no answer";
    uint64_t plainAt = 0;
    const uint64_t plainAsked = frame;
    // An empty record goes to the whole verifier above, which refuses it at once.
    s->updateStatistic(ticket, "Default", 10, "", [&](const std::string& e) { plain = e, plainAt = frame; });
    frames(10, {n.get()}, {s.get()});
    EXPECT_EQ(plain, std::string(platform::kNotVerified) + "no record of the game came with it");
    // The usual ten frames, as no slices are ahead of it any more; the count of checks stays at
    // two.
    EXPECT_EQ(plainAt - plainAsked, 10u);
    EXPECT_EQ(checks.size(), 2u);
}

}  // namespace

namespace {

// An id becomes one step of a Graph path, so whatever could end that step, add a query or mean
// something else there has to be turned down.
TEST(LeaderboardClientTest, OnlyAnAccountIdIsEverPutIntoAGraphPath) {
    struct Case {
        std::string id;
        // Whether the id has to be accepted.
        bool account;
    };
    // Letters, digits, dot, dash and underscore pass, up to 64 characters; 65 is one too many.
    // "me" is spelled like an id but names the logged-in player in a path, and "." and ".." are
    // path steps. The ë of "Zoë" lies outside the plain letters.
    for (const Case& c : {Case{"ann", true}, Case{"p12", true}, Case{"a.b-c_D9", true}, Case{std::string(64, 'x'), true},
                          Case{"me", false}, Case{"", false}, Case{".", false}, Case{"..", false},
                          Case{"ben/friends", false}, Case{"ben?fields=name", false}, Case{"ann&x=1", false},
                          Case{"ann lee", false}, Case{"ann\nerror: forged", false}, Case{"%2Fme", false},
                          Case{std::string(65, 'x'), false}, Case{"Zoë", false}})
        EXPECT_EQ(platform::LeaderboardClient::isAccountId(c.id), c.account) << c.id;
}

}  // namespace
