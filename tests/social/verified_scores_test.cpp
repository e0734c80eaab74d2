// Verified scores on the embedded leaderboard service, through the whole build: the main menu's post of the
// best score carries the record of the game it came from, the service replays it, and the row carries the
// mark the leaderboard screen shows as a check badge. With leaderboard.require_verified a best score that no
// record backs (an edited store) is refused, shown to the player and left unranked; without it, it is ranked
// without the mark.
#include <sqlite3.h>

#include "app/commands.h"
#include "app/replay_command.h"
#include "game/store_codec.h"
#include "replay/record_replay.h"
#include "screens/toast.h"
#include "social/leaderboard_entry.h"
#include "social/leaderboard_menu.h"
#include "social_fixture.h"

namespace socialtest {
namespace {

class VerifiedScores : public SocialTest {
public:
    /// The player of this store has played one game of the hard mode (its record is kept beside the store),
    /// and the folder's leaderboard file is one from before the verified mark, holding zed's score.
    void SetUp() override {
        SocialTest::SetUp();
        rt.reset();
        std::ostringstream out, err;
        ASSERT_EQ(app::autoplayCommand({"--mode", "3", "--games", "1", "--seed", "7", "--store", store()},
                                       registerScenes, out, err),
                  0)
            << err.str();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir + "/leaderboard.sqlite").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE players (account TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '');"
                               "CREATE TABLE statistics (account TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL,"
                               " PRIMARY KEY (account, name));"
                               "INSERT INTO players VALUES ('zed', 'zed');"
                               "INSERT INTO statistics VALUES ('zed', 'Default', 40);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        restart();
    }
    std::string store() const { return dir + "/store.sqlite"; }

    /// A run as the window starts one: its games recorded beside the store, posted scores verified.
    void startRun(bool requireVerified) {
        restart();
        scenes::settings(world()).leaderboardRequireVerified = requireVerified;
        scenes::installOnlineScores(world());
        replay::verifyPostedScores(world());
        app::recordGamesInto(world(), app::recordsBeside(store()));
        network().putAccount("zed", "Zed Zane");
    }
    /// The whole ranking, as "name:value" and "name:value verified".
    std::vector<std::string> everyone() {
        std::vector<std::string> out;
        bool got = false;
        client().getLeaderboard(
            "Default", false, 10,
            [&](const std::vector<platform::LeaderboardRow>& rows) {
                for (const auto& r : rows)
                    out.push_back(r.displayName + ":" + std::to_string(r.value) + (r.verified ? " verified" : ""));
                got = true;
            },
            0);
        EXPECT_TRUE(until([&] { return got; }, 30)) << "no page arrived";
        return out;
    }
};

TEST_F(VerifiedScores, TheMenusPostOfTheBestIsVerifiedByItsRecordAndRowsAndTheScreenShowTheMark) {
    startRun(false);
    const int best = world().store().getInt(bestScoreKey(3));
    ASSERT_GT(best, 40);
    logInFromLoginScreen("me", "Mia Moss");  // the main menu opens and posts the best
    frames(15);
    EXPECT_TRUE(logged("leaderboard service: posted Default " + std::to_string(best)));
    EXPECT_EQ(everyone(), (std::vector<std::string>{"me:" + std::to_string(best) + " verified", "zed:40"}));

    open("02_LeaderboardMenu");
    auto* menu = world().findComponent<LeaderboardMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(until([&] { return menu->_entries == 1; }, 40)) << "the friends page did not arrive";
    menu->_filterSlider->value = 1;  // everyone
    ASSERT_TRUE(until([&] { return menu->_entries == 2; }, 40)) << "the page of everyone did not arrive";
    std::vector<bool> badges;
    for (engine::Object* c : menu->_leaderboardEntryParent->children())
        if (auto* e = c->getComponent<LeaderboardEntry>(); e && !c->destroying())
            badges.push_back(e->verifiedBadge->activeSelf());
    EXPECT_EQ(badges, (std::vector<bool>{true, false}));
}

TEST_F(VerifiedScores, WithVerifiedScoresRequiredAnEditedBestIsRefusedShownAndUnrankedAndWithoutItRankedUnmarked) {
    const struct {
        bool require;
        std::vector<std::string> ranking;  ///< "EDITED" stands for the edited best
        bool refused;
    } cases[] = {
        {true, {"zed:40"}, true},
        {false, {"me:EDITED", "zed:40"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.require ? "required" : "not required");
        startRun(c.require);
        // The store says the easy mode's best is far above any game played; no record backs it.
        const int edited = world().store().getInt(bestScoreKey(3)) + 1000;
        world().store().setInt(bestScoreKey(1), edited);
        logInFromLoginScreen("me", "Mia Moss");
        frames(15);
        std::vector<std::string> want = c.ranking;
        for (auto& r : want)
            if (r == "me:EDITED") r = "me:" + std::to_string(edited);
        EXPECT_EQ(everyone(), want);
        EXPECT_EQ(logged("posting Default failed: Score not verified: no record of the game came with it"), c.refused);
        frames(2);
        EXPECT_EQ(Toast::current(world()).rfind("Score not verified: ", 0) == 0, c.refused) << Toast::current(world());
        client().logOut();
        world().store().setInt(bestScoreKey(1), 0);
    }
}

/// A player who has not played yet: a best of 0 and no record of any game. A 0 that no game made is not a
/// score to post: a service that ranks only verified scores would refuse it at every visit of the menu.
class NewPlayer : public SocialTest {};

TEST_F(NewPlayer, ABestOfZeroWithoutARecordIsNotPostedAndNothingIsRefusedAtAnyVisitOfTheMenu) {
    for (const bool require : {true, false}) {
        SCOPED_TRACE(require ? "required" : "not required");
        restart();
        scenes::settings(world()).leaderboardRequireVerified = require;
        scenes::installOnlineScores(world());
        replay::verifyPostedScores(world());
        app::recordGamesInto(world(), app::recordsBeside(dir + "/store.sqlite"));
        logInFromLoginScreen(require ? "new1" : "new2", "Nia New");
        frames(15);
        open("01_MainMenu");
        open("MainMenue");  // a second visit of the menu
        frames(15);
        EXPECT_FALSE(logged("posting Default failed")) << "a 0 without a record was refused";
        EXPECT_FALSE(logged("posted Default 0")) << "a 0 without a record was posted";
        EXPECT_EQ(Toast::current(world()), "");
        client().logOut();
    }
}

}  // namespace
}  // namespace socialtest
