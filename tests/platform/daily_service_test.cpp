// The daily challenge and the starts of the embedded leaderboard service, without a scene: the day comes
// from an injected clock, the seeds from an injected draw, and the replay from a stand-in that believes a
// record when it says "good" (the record's text is "<game id> good|bad" here).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <set>

#include "engine/log.h"
#include "platform/daily_day.h"
#include "platform/leaderboard_service.h"
#include "platform/social_network.h"

namespace {

using platform::DailyInfo;
using platform::EmbeddedLeaderboardService;
using platform::IssuedStart;
using platform::LeaderboardRow;
using platform::LocalSocialNetwork;
using Answer = LocalSocialNetwork::Answer;

// Checks the date helpers in both directions, then the practice seed and mode, which take nothing
// but the day's text.
TEST(DailyDayTest, DaysAreUtcDatesAndThePracticeGameFollowsFromTheDateAlone) {
    struct Case {
        int64_t seconds;
        const char* day;
    };
    // The pairs sit on both sides of a change of date: 86399 is the last second of the first day
    // and 86400 the first of the next. The same is done for a turn of the year and for the leap
    // day of 2028.
    for (const Case& c : {Case{0, "1970-01-01"}, Case{86399, "1970-01-01"}, Case{86400, "1970-01-02"},
                          Case{1798761599, "2026-12-31"}, Case{1798761600, "2027-01-01"}, Case{1835481600, "2028-03-01"},
                          Case{1835395200, "2028-02-29"}}) {
        EXPECT_EQ(platform::utcDayOf(c.seconds), c.day) << c.seconds;
        ASSERT_TRUE(platform::dayStartOf(c.day)) << c.day;
        // Taking off the remainder gives the midnight that began the day: 86399 goes back to 0,
        // and 1798761599 to 1798675200.
        EXPECT_EQ(*platform::dayStartOf(c.day), c.seconds - c.seconds % 86400) << c.day;
    }
    // Covers a leap day in a common year, a month 13, a missing zero, wrong separators, empty
    // text, trailing characters, a date before 1970 and a letter among the digits.
    for (const char* notADay : {"2027-02-29", "2027-13-01", "2027-1-01", "2027/01/01", "", "20270101xx", "1969-12-31", "2027-01-0a"})
        EXPECT_FALSE(platform::dayStartOf(notADay)) << notADay;
    EXPECT_EQ(platform::dailyBoardOf("2027-01-01"), "Daily-2027-01-01");
    EXPECT_TRUE(platform::isDailyBoard("Daily-2027-01-01"));
    EXPECT_FALSE(platform::isDailyBoard("Default"));
    // FNV-1a 64 of "practice-2027-01-01", worked out by hand from its definition, so the page and the window
    // (and a build from before this one) agree on it.
    uint64_t h = 14695981039346656037ull;
    // The byte is mixed in before the multiplication, and the product wraps at 64 bits as unsigned
    // arithmetic does. The cast keeps a char from being sign-extended into the upper bits.
    for (const char c : std::string("practice-2027-01-01")) h = (h ^ (unsigned char)c) * 1099511628211ull;
    EXPECT_EQ(platform::practiceSeedOf("2027-01-01"), h);
    EXPECT_NE(platform::practiceSeedOf("2027-01-01"), platform::practiceSeedOf("2027-01-02"));
    std::set<int> modes;
    // Days below 10 need the leading zero, as in "2027-02-07", because the mode is worked out from
    // the exact text.
    for (int d = 1; d <= 28; ++d) {
        const std::string day = "2027-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d);
        const int m = platform::practiceModeOf(day);
        EXPECT_TRUE(m >= 1 && m <= 3) << day;
        modes.insert(m);
    }
    EXPECT_EQ(modes.size(), 3u) << "every mode comes up in a month";
}

// Gives each test its own folder, network, time and sequence of draws. Services made by service()
// open the same file in that folder and read now and nextDraw from the fixture, so a test steers a
// running service by assigning those fields. Requests answer through callbacks, so the helpers run
// frames before they read a result.
class DailyServiceTest : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place with a unique ending, so it needs this writable
        // string; dir takes the finished name afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "dicefuse-daily-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        network = std::make_unique<LocalSocialNetwork>(log, clock, dir + "/social.json", "phone");
        network->init(nullptr, nullptr);
    }
    void TearDown() override {
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    /// A service on the folder's file, on the test's clock and draws, with the stand-in replay.
    std::unique_ptr<EmbeddedLeaderboardService> service() {
        auto s = std::make_unique<EmbeddedLeaderboardService>(log, clock, *network, dir + "/leaderboard.sqlite");
        auto& set = s->settings();
        set.sliceChecks = false;
        // Reads the field at each call, so setting now moves the time for services that already
        // exist.
        set.now = [this] { return now; };
        // Hands out the current number and then counts up: the first draw is 1000, the second
        // 1001. The tests rely on this order to tell a seed from a mode.
        set.drawSeed = [this] { return nextDraw++; };
        // The id is what stands before the first space, so "made-up good" gives "made-up". An
        // empty record, a bare "good" or a leading space gives no id.
        set.gameIdOf = [](const std::string& record) -> std::optional<std::string> {
            const size_t space = record.find(' ');
            if (space == 0 || space == std::string::npos) return std::nullopt;
            return record.substr(0, space);
        };
        // Compares the whole record with the id of the start it is given, so "good" behind another
        // start's id fails just as "bad" does.
        set.issuedVerifier = [](const std::string& record, int, const IssuedStart& start) {
            if (record != start.gameId + " good") return platform::RecordVerdict{false, "this game does not replay"};
            return platform::RecordVerdict{true, ""};
        };
        // Turns down whatever it is given, so a verified mark cannot come from this check.
        set.verifier = [](const std::string&, int) { return platform::RecordVerdict{false, "no game id"}; };
        return s;
    }
    // One step advances the shared frame count before either side is pumped, and pumps the network
    // ahead of the service.
    void frames(int n, EmbeddedLeaderboardService& s) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            network->pump();
            s.pump();
        }
    }
    /// A ticket for account `id`, logged in on this test's phone.
    std::string playerTicket(EmbeddedLeaderboardService& s, const std::string& id) {
        // Ends the previous player's login first, because all players of a test share this one
        // network.
        network->logOut();
        network->putAccount(id, id + " Name");
        network->setProfileAccount(id);
        network->logInWithReadPermissions({"public_profile"}, nullptr);
        // The login request needs a few frames before it can be answered; answer() reports whether
        // there was one to accept.
        frames(3, s);
        EXPECT_TRUE(network->answer(Answer::Accept));
        frames(1, s);
        std::string ticket;
        // The callback writes into a local, so the answer has to arrive within the ten frames
        // below. Without one the ticket stays empty.
        s.loginWithSocialToken("T", network->accessToken(), [&](const std::string& e, const std::string& t) {
            EXPECT_EQ(e, "");
            ticket = t;
        });
        frames(10, s);
        // The service's display name becomes the bare id, not the network's "ann Name"; the
        // ranking test looks for "ann".
        s.updateDisplayName(ticket, id, nullptr);
        frames(10, s);
        return ticket;
    }
    // For tickets that must work: an error fails the test here instead of being returned.
    DailyInfo dailyOf(EmbeddedLeaderboardService& s, const std::string& ticket) {
        DailyInfo info;
        s.daily(ticket, [&](const std::string& e, const DailyInfo& d) {
            EXPECT_EQ(e, "");
            info = d;
        });
        frames(10, s);
        return info;
    }
    // With no error pointer the call must succeed; with one, the caller gets the text and judges
    // it. "no answer" keeps a callback that never came apart from success, which is the empty
    // string.
    IssuedStart dailyStartOf(EmbeddedLeaderboardService& s, const std::string& ticket, std::string* error = nullptr) {
        IssuedStart start;
        std::string e = "no answer";
        s.dailyStart(ticket, [&](const std::string& err, const IssuedStart& st) {
            e = err;
            start = st;
        });
        frames(10, s);
        if (error) *error = e;
        else EXPECT_EQ(e, "");
        return start;
    }
    // Always hands the error back, since callers test refusals as well as successes. After a
    // refusal the returned start has an empty gameId.
    IssuedStart gameStartOf(EmbeddedLeaderboardService& s, const std::string& ticket, const std::string& board, int mode,
                            std::string& error) {
        IssuedStart start;
        error = "no answer";
        s.startGame(ticket, board, mode, [&](const std::string& e, const IssuedStart& st) {
            error = e;
            start = st;
        });
        frames(10, s);
        return start;
    }
    // Returns the service's own text: empty when the score was accepted, the refusal otherwise, or
    // "no answer" if the callback did not come in time.
    std::string post(EmbeddedLeaderboardService& s, const std::string& ticket, const std::string& board, int value,
                     const std::string& record) {
        std::string error = "no answer";
        s.updateStatistic(ticket, board, value, record, [&](const std::string& e) { error = e; });
        frames(10, s);
        return error;
    }
    std::vector<LeaderboardRow> rowsOf(EmbeddedLeaderboardService& s, const std::string& ticket, const std::string& board) {
        std::vector<LeaderboardRow> rows;
        s.leaderboard(ticket, board, false, 0, 10, [&](const std::string& e, const std::vector<LeaderboardRow>& r) {
            // A refused query fails here, so it cannot pass for an empty board.
            EXPECT_EQ(e, "");
            rows = r;
        });
        frames(10, s);
        return rows;
    }

    std::string dir;
    engine::Log log;
    // The frame number behind clock, which the network and the services share; only frames() moves
    // it.
    uint64_t frame = 0;
    platform::FrameQueue::Clock clock = [this] { return frame; };
    std::unique_ptr<LocalSocialNetwork> network;
    // One in the morning UTC on the first day, so adding 86400 lands at the same hour of the next.
    int64_t now = *platform::dayStartOf("2027-01-01") + 3600;
    uint64_t nextDraw = 1000;
};

// Follows one day's draw through two players, a second service on the same file and the change of
// date.
TEST_F(DailyServiceTest, TheDayIsDrawnWhenFirstAskedKeptInTheFileAndTheSameForEveryPlayer) {
    auto s = service();
    const std::string ann = playerTicket(*s, "ann");
    const std::string bob = playerTicket(*s, "bob");
    // Ann's ticket still works here, although logging Bob in has logged her out of the network.
    const DailyInfo day = dailyOf(*s, ann);
    EXPECT_EQ(day.day, "2027-01-01");
    EXPECT_EQ(day.board, "Daily-2027-01-01");
    // The second draw is 1001, which leaves 2 when divided by 3, so the mode is 3.
    EXPECT_EQ(day.mode, 1 + int(1001 % 3)) << "the mode is the day's second draw";

    const IssuedStart a = dailyStartOf(*s, ann);
    const IssuedStart b = dailyStartOf(*s, bob);
    EXPECT_EQ(a.seed, 1000u) << "the day's seed is its first draw";
    EXPECT_EQ(b.seed, a.seed);
    EXPECT_EQ(a.board, day.board);
    EXPECT_EQ(a.mode, day.mode);
    EXPECT_EQ(a.daily, "2027-01-01");
    EXPECT_NE(a.gameId, b.gameId) << "each player's attempt is a game of its own";
    EXPECT_EQ(dailyStartOf(*s, ann).gameId, a.gameId) << "asked again the same day: the same attempt";

    // Another run on the same file, drawing other numbers, finds the day as it was drawn.
    nextDraw = 5;
    // The first service is still alive here, so the two share the file at the same time.
    auto other = service();
    const std::string bobThere = playerTicket(*other, "bob");
    EXPECT_EQ(dailyStartOf(*other, bobThere).gameId, b.gameId);
    // A fresh draw would have taken 5 for the seed and 6 for the mode, giving mode 1 instead of
    // the stored 3.
    EXPECT_EQ(dailyOf(*other, bobThere).mode, day.mode);

    // The next day is a new draw and a new attempt.
    now += 86400;
    const IssuedStart next = dailyStartOf(*other, bobThere);
    EXPECT_EQ(next.daily, "2027-01-02");
    EXPECT_EQ(next.board, "Daily-2027-01-02");
    // The seed is exactly 5, which also shows that the second service had drawn nothing for the
    // day it found in the file.
    EXPECT_EQ(next.seed, 5u);
    EXPECT_NE(next.gameId, b.gameId);

    std::string error;
    // Passing the error pointer makes the refusal a result to check instead of a failure inside
    // the helper.
    dailyStartOf(*other, "no-such-ticket", &error);
    EXPECT_EQ(error, "not logged in to the service");
}

// Tries the refusals first, then the one post that counts, then a repeat and a late post.
TEST_F(DailyServiceTest, TheDaysBoardRanksOnlyAVerifiedGameFromThePlayersOwnUnspentUnexpiredStart) {
    auto s = service();
    const std::string ann = playerTicket(*s, "ann");
    const std::string bob = playerTicket(*s, "bob");
    const IssuedStart annDay = dailyStartOf(*s, ann);
    std::string error;
    // A valid start of Ann's own, but for the ordinary board; it serves below as the right player
    // with the wrong board.
    const IssuedStart annGame = gameStartOf(*s, ann, "Default", 2, error);
    ASSERT_EQ(error, "");
    const std::string refused = platform::kNotVerified;
    struct Case {
        const char* what;
        std::string ticket, record, expect;
    };
    // Each row breaks one condition. A record without an id, an unknown id and another player's id
    // all get the same answer.
    const Case cases[] = {
        {"no record", ann, "", refused + "this score comes with no game record"},
        {"a record naming no start", ann, "good", refused + "this game was not started here"},
        {"an id never issued", ann, "made-up good", refused + "this game was not started here"},
        {"another player's start", bob, annDay.gameId + " good", refused + "this game was not started here"},
        {"a start for another board", ann, annGame.gameId + " good", refused + "this game was started for another board or mode"},
        {"a game that does not replay", ann, annDay.gameId + " bad", refused + "this game does not replay"},
    };
    // None of these refusals may spend Ann's start, not even the game that fails its replay,
    // because the accepted post below uses the same id.
    for (const Case& c : cases) EXPECT_EQ(post(*s, c.ticket, annDay.board, 40, c.record), c.expect) << c.what;
    EXPECT_TRUE(rowsOf(*s, ann, annDay.board).empty()) << "nothing refused is ranked";

    EXPECT_EQ(post(*s, ann, annDay.board, 40, annDay.gameId + " good"), "");
    const auto rows = rowsOf(*s, ann, annDay.board);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].displayName, "ann");
    EXPECT_EQ(rows[0].value, 40);
    EXPECT_TRUE(rows[0].verified);
    // 90 would beat the 40 on the board, but a spent start refuses even a better score, and the
    // row keeps its value.
    EXPECT_EQ(post(*s, ann, annDay.board, 90, annDay.gameId + " good"), refused + "this game was already counted")
        << "one attempt a day: the start is spent";
    EXPECT_EQ(rowsOf(*s, ann, annDay.board)[0].value, 40);

    // Bob's start, posted after its day and the hour of grace.
    const IssuedStart bobDay = dailyStartOf(*s, bob);
    // Bob's start belongs to 2027-01-01. This is 3601 seconds after that day ended, one second
    // past the hour.
    now = *platform::dayStartOf("2027-01-02") + 3601;
    EXPECT_EQ(post(*s, bob, bobDay.board, 10, bobDay.gameId + " good"), refused + "this game's start has expired");
}

TEST_F(DailyServiceTest, AnOrdinaryStartIsDrawnPerGameAndItsVerifiedPostSpendsIt) {
    auto s = service();
    const std::string ann = playerTicket(*s, "ann");
    struct Refusal {
        std::string ticket, board;
        int mode;
        const char* expect;
    };
    // Modes 0 and 4 lie just outside the range 1 to 3. The last two have a valid mode, so only the
    // board or the ticket can be what is refused.
    for (const Refusal& r : {Refusal{ann, "Default", 0, "no such mode"}, Refusal{ann, "Default", 4, "no such mode"},
                             Refusal{ann, "Daily-2027-01-01", 1, "the day's board starts only from the daily challenge"},
                             Refusal{"nobody", "Default", 1, "not logged in to the service"}}) {
        std::string error;
        const IssuedStart none = gameStartOf(*s, r.ticket, r.board, r.mode, error);
        EXPECT_EQ(error, r.expect) << r.board << " " << r.mode;
        EXPECT_EQ(none.gameId, "");
    }
    std::string error;
    const IssuedStart first = gameStartOf(*s, ann, "Default", 3, error);
    // The same board and mode asked for twice give two separate games, unlike the daily start,
    // which returns the same attempt.
    const IssuedStart second = gameStartOf(*s, ann, "Default", 3, error);
    EXPECT_EQ(first.board, "Default");
    EXPECT_EQ(first.mode, 3);
    EXPECT_EQ(first.daily, "");
    EXPECT_NE(first.gameId, second.gameId);
    EXPECT_NE(first.seed, second.seed);
    for (const char c : first.gameId) EXPECT_TRUE(std::isalnum((unsigned char)c) || c == '_' || c == '-');

    // On an ordinary board an unverified score still counts, unmarked; a verified one is marked once.
    EXPECT_EQ(post(*s, ann, "Default", 30, first.gameId + " bad"), "");
    EXPECT_FALSE(rowsOf(*s, ann, "Default")[0].verified);
    // The same id works again because the unverified post did not spend the start. The value stays
    // at 30; only the mark changes.
    EXPECT_EQ(post(*s, ann, "Default", 30, first.gameId + " good"), "");
    EXPECT_TRUE(rowsOf(*s, ann, "Default")[0].verified);
    // The higher score still counts on this board, but the row loses its mark, since the mark
    // belongs to the game now shown.
    EXPECT_EQ(post(*s, ann, "Default", 50, first.gameId + " good"), "");
    EXPECT_EQ(rowsOf(*s, ann, "Default")[0].value, 50);
    EXPECT_FALSE(rowsOf(*s, ann, "Default")[0].verified) << "a spent start verifies no second post";
    // Its own row tells how many rows the board holds, for "#N of M".
    const std::string bob = playerTicket(*s, "bob");
    const IssuedStart bobDay = dailyStartOf(*s, bob);
    EXPECT_EQ(post(*s, bob, bobDay.board, 12, bobDay.gameId + " good"), "");
    bool found = false;
    LeaderboardRow own;
    s->playerRow(bob, bobDay.board, [&](const std::string& e, bool f, const LeaderboardRow& r) {
        EXPECT_EQ(e, "");
        found = f;
        own = r;
    });
    frames(10, *s);
    ASSERT_TRUE(found);
    // Ranks count from 0, so the only player on the board has rank 0 while total is 1.
    EXPECT_EQ(own.rank, 0);
    EXPECT_EQ(own.total, 1);
}

}  // namespace
