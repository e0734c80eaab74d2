// The scene-transition table, row by row, through the real scenes and buttons: what is stored at the tap,
// how long until the next scene, and which scene it is.
#include <map>

#include "board/grid_cells.h"
#include "game/store_codec.h"
#include "screens_fixture.h"

namespace screenstest {
namespace {

// Half of this is the tolerance on each measured delay, about 8 ms, so a load coming a sixtieth of
// a second early or late fails its check.
constexpr double kFrame = 1.0 / 60;

using Entries = std::vector<std::pair<std::string, engine::KeyValueStore::Value>>;

// The helpers are public because the table's lambdas reach them from outside, through a SceneFlow
// reference.
class SceneFlow : public ScreensTest {
public:
    // The lambdas capture nothing, so a row that compares the store before and after its tap
    // passes the earlier entries along here.
    Entries before;

    /// Puts dice on cells 0 and 5 of the board the way a restored game has them.
    void putDice() {
        // Needs an open board with at least six cells, since at() throws on a shorter list. The
        // first argument is the die's value, the second its cell: a 3 goes on cell 0 and a 5 on
        // cell 5, later saved as "Cell_0_0,3" and "Cell_0_5,5".
        GameManager& g = *gm();
        g.GridDiceInit_AfterSaveOnApplicationQuite(3, g.GridAll_CellsObjList.at(0).get());
        g.GridDiceInit_AfterSaveOnApplicationQuite(5, g.GridAll_CellsObjList.at(5).get());
    }
    /// Saved-board entries of a mode in the store.
    int savedCells(int mode) {
        int n = 0;
        // Searching backwards from position 0 can match only at the very start of the key, which
        // makes this a prefix test.
        for (const auto& [key, value] : store().entries())
            if (key.rfind("GridTile" + std::to_string(mode), 0) == 0) ++n;
        return n;
    }
    void openBoard(int mode) {
        // Set before the scene opens, so that the board comes up in this mode.
        GameManager::currentMode_ID(world()) = mode;
        open("GamePlay");
        rt->advance(1.1);  // the first piece is made and the board wired
    }
    // Showing this dialog also drops the saved board, so a test that wants a saved cell behind it
    // must store the cell after this call. The ASSERT ends only this helper; the calling test runs
    // on.
    void showGameOver() {
        gm()->InvokeToGameOverDB();
        rt->step();
        ASSERT_TRUE(shown("GameOverDB"));
    }
    // Asks the trigger history, not the current state, and finds inactive objects too, so the
    // answer does not depend on how far the closing has got. A missing object or animator counts
    // as not fired.
    bool closeFiredOn(const std::string& object) {
        engine::Object* o = world().findIncludingInactive(object);
        auto* a = o ? o->getComponent<engine::Animator>() : nullptr;
        if (!a) return false;
        const auto& h = a->triggerHistory();
        return std::find(h.begin(), h.end(), "Close") != h.end();
    }
};

// One transition. The loop runs arrange untimed, then trigger and atTap together at the start of
// the timed part; delay is the seconds from there to the load of scene `to`. The two flags stand
// for exactly one click sound or ad request when true, and none when false.
struct Row {
    const char* what;
    std::function<void(SceneFlow&)> arrange;
    std::function<void(SceneFlow&)> trigger;
    std::function<void(SceneFlow&)> atTap;  // checks right after the trigger
    bool click;
    bool interstitial;
    double delay;
    std::string to;
};

TEST_F(SceneFlow, TransitionTable) {
    const std::vector<Row> rows = {
        {"1 splash, first enabled",
         [](SceneFlow& t) { t.world().loadSceneNow(0); },
         [](SceneFlow& t) { t.rt->step(); },
         [](SceneFlow&) {}, false, false, 0, "01_MainMenu"},
        {"2 login, play as guest",
         [](SceneFlow& t) {
             // Stored as 1 first, so the 0 read after the tap can only have been written by it.
             // The default of -1 there tells a missing key from a stored 0.
             t.store().setInt(kLoggedInKey, 1);
             t.open("01_MainMenu");
         },
         [](SceneFlow& t) { t.tap("GuestButton"); },
         [](SceneFlow& t) { EXPECT_EQ(t.store().getInt(kLoggedInKey, -1), 0); }, false, false, 0, "MainMenue"},
        {"4 login, see leaderboard",
         [](SceneFlow& t) { t.open("01_MainMenu"); },
         [](SceneFlow& t) { t.tap("LeaderboardButton"); },
         [](SceneFlow& t) { EXPECT_FALSE(t.store().hasKey(kLoggedInKey)); }, false, false, 0, "02_LeaderboardMenu"},
        {"5 leaderboard, back to build position 2",
         [](SceneFlow& t) { t.open("02_LeaderboardMenu"); },
         [](SceneFlow& t) { t.tap("BackButton"); },
         [](SceneFlow&) {}, false, false, 0, "01_MainMenu"},
        {"6 main menu, difficulty button",
         [](SceneFlow& t) {
             t.open("MainMenue");
             // The dialog is opened here, and its sounds taken before the snapshot, so that the
             // row measures the difficulty button alone.
             t.tap("PlayButton");
             t.takeSounds();
             t.before = t.store().entries();
         },
         [](SceneFlow& t) { t.tapIn("DifficultyDialog", "MediumButton"); },
         [](SceneFlow& t) {
             EXPECT_EQ(GameManager::currentMode_ID(t.world()), 2);
             EXPECT_EQ(t.store().entries(), t.before) << "choosing a difficulty touches no stored key";
             EXPECT_TRUE(AppController::of(t.world()).chartBoostMainMenu);
             EXPECT_TRUE(t.closeFiredOn("DifficultyDialog"));
         },
         true, false, 0.3, "GamePlay"},
        {"8 board, pause dialog home",
         [](SceneFlow& t) {
             t.openBoard(1);
             t.putDice();
             // The stored score is 0 while the live one becomes 24, so finding 24 after the tap
             // proves that the home button saved it.
             t.store().setInt(savedScoreKey(1), 0);
             t.gm()->NewSCore = 24;
             t.tap("PauseBtn");
             t.takeSounds();
         },
         [](SceneFlow& t) { t.tapIn("PauseDB", "HomeButton"); },
         [](SceneFlow& t) {
             EXPECT_TRUE(AppController::of(t.world()).chartBoostMainMenu);
             EXPECT_TRUE(t.closeFiredOn("PauseDB"));
             // Saved: the two dice and the score.
             EXPECT_EQ(t.savedCells(1), 2);
             EXPECT_EQ(t.store().getString(savedCellKey(1, 0)), "Cell_0_0,3");
             EXPECT_EQ(t.store().getString(savedCellKey(1, 5)), "Cell_0_5,5");
             EXPECT_EQ(t.store().getInt(savedScoreKey(1)), 24);
         },
         true, true, 0.5, "MainMenue"},
        {"9 board, pause dialog restart",
         [](SceneFlow& t) {
             t.openBoard(2);
             // A score and a cell are planted for mode 2 so that there is something to clear. The
             // live board has no part in these checks.
             t.store().setInt(savedScoreKey(2), 40);
             t.store().setString(savedCellKey(2, 5), "Cell_0_5,3");
             t.store().setInt(savedScoreKey(1), 11);  // another mode's game is not touched
             t.store().setString(savedCellKey(1, 3), "Cell_0_3,2");
             t.tap("PauseBtn");
             t.takeSounds();
         },
         [](SceneFlow& t) { t.tapIn("PauseDB", "RestartButton"); },
         [](SceneFlow& t) {
             // Restart stores a zero and does not remove the key: a removed key would read as -1
             // here.
             EXPECT_EQ(t.store().getInt(savedScoreKey(2), -1), 0);
             EXPECT_EQ(t.savedCells(2), 0);
             EXPECT_EQ(t.store().getInt(savedScoreKey(1)), 11);
             EXPECT_EQ(t.savedCells(1), 1);
             EXPECT_FALSE(AppController::of(t.world()).chartBoostMainMenu);
             EXPECT_TRUE(t.closeFiredOn("PauseDB"));
         },
         true, true, 1.0, "GamePlay"},
        {"10 board, game-over home",
         [](SceneFlow& t) {
             t.openBoard(3);
             // Must come before the planted cell, which the dialog's own clearing would otherwise
             // remove, leaving nothing to count after the tap.
             t.showGameOver();
             t.store().setInt(savedScoreKey(3), 18);
             t.store().setString(savedCellKey(3, 0), "Cell_0_0,4");  // not this button's business
             t.takeSounds();
         },
         [](SceneFlow& t) { t.tapIn("GameOverDB", "HomeBtn"); },
         [](SceneFlow& t) {
             EXPECT_EQ(t.store().getInt(savedScoreKey(3), -1), 0);
             EXPECT_EQ(t.savedCells(3), 1);
             EXPECT_TRUE(AppController::of(t.world()).chartBoostMainMenu);
             EXPECT_TRUE(t.closeFiredOn("GameOverDB"));
         },
         // The game's end has its interstitial as the player leaves the dialog, not while it shows.
         true, true, 1.0, "MainMenue"},
        {"11 board, game-over restart",
         [](SceneFlow& t) {
             t.openBoard(1);
             t.showGameOver();
             t.store().setInt(savedScoreKey(1), 18);
             t.store().setString(savedCellKey(1, 0), "Cell_0_0,4");
             t.takeSounds();
         },
         [](SceneFlow& t) { t.tapIn("GameOverDB", "ReplayBtn"); },
         [](SceneFlow& t) {
             EXPECT_EQ(t.store().getInt(savedScoreKey(1), -1), 0);
             // Unlike the home button in the row above, restart clears the saved cells too: the
             // count goes from the one planted to 0.
             EXPECT_EQ(t.savedCells(1), 0);
             EXPECT_FALSE(AppController::of(t.world()).chartBoostMainMenu);
             EXPECT_TRUE(t.closeFiredOn("GameOverDB"));
         },
         true, true, 1.0, "GamePlay"},
    };

    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row needs a fresh run. Row 4, for one, expects no login key although row 2 stored
        // one.
        restart();
        r.arrange(*this);
        // Ad requests made while arranging are already in the log, so only the difference is held
        // against the row.
        const int adsBefore = logCount("interstitial requested");
        double seconds = -2;
        // The checks run inside the callback, straight after the trigger, so they see the state at
        // the tap and not what the next scene makes of it.
        seconds = secondsToLoad([&] {
            r.trigger(*this);
            r.atTap(*this);
            const auto played = takeSounds();
            EXPECT_EQ(std::count(played.begin(), played.end(), "click"), r.click ? 1 : 0);
            EXPECT_EQ(logCount("interstitial requested") - adsBefore, r.interstitial ? 1 : 0);
        });
        EXPECT_NEAR(seconds, r.delay, kFrame / 2);
        EXPECT_EQ(scene(), r.to);
    }
}

// The full round trip. Each wait is just longer than the load it covers: 0.6 s for the 0.5 s of
// home, 0.4 s for the 0.3 s of a difficulty button.
TEST_F(SceneFlow, HomeFromThePauseDialogKeepsTheGameSoTheSameModeResumesIt) {
    openBoard(2);
    putDice();
    gm()->NewSCore = 16;
    tap("PauseBtn");
    tapIn("PauseDB", "HomeButton");
    rt->advance(0.6);
    ASSERT_EQ(scene(), "MainMenue");
    tap("PlayButton");
    tapIn("DifficultyDialog", "MediumButton");
    rt->advance(0.4);
    ASSERT_EQ(scene(), "GamePlay");
    rt->advance(1.1);
    GameManager& g = *gm();
    // Guards the reads of index 5 below, which are not range-checked.
    ASSERT_GE(g.GridAll_CellsObjList.size(), 6u);
    // A die is its cell's first child and carries its value as its object name; an empty cell
    // gives "none".
    auto dieValue = [&](size_t i) {
        engine::Object* cell = g.GridAll_CellsObjList[i].get();
        engine::Object* die = cell && cell->childCount() ? cell->child(0) : nullptr;
        return die ? die->name() : std::string("none");
    };
    EXPECT_EQ(dieValue(0), "3");
    EXPECT_EQ(dieValue(5), "5");
    EXPECT_EQ(g.NewSCore, 16);
}

TEST_F(SceneFlow, GameOverHomeLeavesScoreZeroAndNoSavedBoard) {
    openBoard(1);
    putDice();
    gm()->NewSCore = 30;
    // Stored as 30 so that the final 0 must have been written. The saved cells go when the dialog
    // shows, not at the home tap, which leaves them alone.
    store().setInt(savedScoreKey(1), 30);
    showGameOver();  // drops the saved board as the game does
    tapIn("GameOverDB", "HomeBtn");
    rt->advance(1.1);
    ASSERT_EQ(scene(), "MainMenue");
    EXPECT_EQ(store().getInt(savedScoreKey(1), -1), 0);
    EXPECT_EQ(savedCells(1), 0);
}

TEST_F(SceneFlow, NegativeModeKeepsTheLastChosenModeAndStartsInModeOneWhenNoneWasChosen) {
    struct Case {
        int chosenBefore;  // 0: none since start-up
        int button;
        int expected;
    };
    // A negative button keeps the earlier mode: 3 then -1 gives 3, and with nothing chosen the
    // run's starting mode 1 stays. The last case is the contrast, where a real id, 3, replaces 1.
    const Case cases[] = {{0, -1, 1}, {3, -1, 3}, {2, -5, 2}, {1, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("before " + std::to_string(c.chosenBefore) + ", button " + std::to_string(c.button));
        restart();
        if (c.chosenBefore) GameManager::currentMode_ID(world()) = c.chosenBefore;
        open("MainMenue");
        ui()->GamePlay(c.button);
        rt->advance(0.35);
        ASSERT_EQ(scene(), "GamePlay");
        EXPECT_EQ(GameManager::currentMode_ID(world()), c.expected);
        EXPECT_EQ(gm()->ModeId, c.expected);
    }
}

TEST_F(SceneFlow, ModeIdsWithoutABoardAreRefusedAndTheCurrentModeKept) {
    // 0 and 4 lie just outside the ids 1 to 3, and 99 far outside. The refusal does not stop the
    // load: the board still opens, and its six rows show it was built for the kept mode 2.
    for (int bad : {0, 4, 99}) {
        SCOPED_TRACE(bad);
        restart();
        GameManager::currentMode_ID(world()) = 2;
        open("MainMenue");
        ui()->GamePlay(bad);
        EXPECT_TRUE(logHas("no mode " + std::to_string(bad)));
        rt->advance(0.35);
        ASSERT_EQ(scene(), "GamePlay");
        EXPECT_EQ(GameManager::currentMode_ID(world()), 2);
        EXPECT_EQ(gm()->gridRowsValue, 6);
    }
}

TEST_F(SceneFlow, DifficultyChosenOnTheBoardDropsTheLeftBoardButNotItsScore) {
    openBoard(1);
    store().setString(savedCellKey(1, 0), "Cell_0_0,2");
    store().setInt(savedScoreKey(1), 9);
    ui()->GamePlay(3);
    EXPECT_FALSE(store().hasKey(savedCellKey(1, 0)));
    EXPECT_EQ(store().getInt(savedScoreKey(1)), 9);
    EXPECT_FALSE(AppController::of(world()).chartBoostMainMenu);  // only set when leaving a screen without a board
    // The load was already scheduled by GamePlay above and no frame has run since, so an empty
    // action still measures the whole 0.3 s.
    EXPECT_NEAR(secondsToLoad([] {}), 0.3, kFrame / 2);
    EXPECT_EQ(GameManager::currentMode_ID(world()), 3);
}

TEST_F(SceneFlow, RestartFromAScreenWithoutABoardTouchesNoKeyAndMarksTheMainMenuAd) {
    open("MainMenue");
    store().setInt(savedScoreKey(1), 5);
    const auto before = store().entries();
    // An empty handle stands for having no dialog to close; the restart must still go through.
    ui()->PauseDB_Replay(engine::Handle<engine::Object>());
    EXPECT_EQ(store().entries(), before);
    EXPECT_TRUE(AppController::of(world()).chartBoostMainMenu);
    rt->advance(1.05);
    EXPECT_EQ(scene(), "GamePlay");
}

TEST_F(SceneFlow, OnceARestartIsChosenNothingSavesTheGameBeingLeft) {
    // The board stays live until the next scene loads; whatever happens in that time, the game being left
    // must not be written back, or the "new" game would resume it.
    struct Leave {
        const char* what;
        std::function<void(SceneFlow&)> choose;
    };
    const Leave leaves[] = {
        {"pause-dialog restart",
         [](SceneFlow& t) {
             t.tapIn("PauseDB", "RestartButton");
             t.tapIn("RestartConfirmDB", "ConfirmRestartButton");  // the game has points: asked first
         }},
        {"game-over restart",
         [](SceneFlow& t) {
             t.showGameOver();
             t.tapIn("GameOverDB", "ReplayBtn");
         }},
        {"another difficulty", [](SceneFlow& t) { t.ui()->GamePlay(3); }},
    };
    struct Moment {
        const char* what;
        std::function<void(SceneFlow&)> act;
    };
    const Moment moments[] = {
        {"app paused", [](SceneFlow& t) { t.rt->pause(); }},
        {"app resumed", [](SceneFlow& t) { t.rt->resume(); }},
        {"app quit", [](SceneFlow& t) { t.rt->quit(); }},
        {"board home button", [](SceneFlow& t) { t.gm()->GotoHomeBtn(); }},
    };
    // Three ways to leave times four moments gives twelve runs, each on a fresh board with two
    // dice and 14 points, so that a wrong save would show in both the cells and the score.
    for (const Leave& l : leaves)
        for (const Moment& m : moments) {
            SCOPED_TRACE(std::string(l.what) + ", then " + m.what);
            restart();
            openBoard(1);
            putDice();
            gm()->NewSCore = 14;
            tap("PauseBtn");
            l.choose(*this);
            // One frame lets the choice take hold while the old board is still live, since the
            // shortest load delay here is 0.3 s.
            rt->step();
            m.act(*this);
            EXPECT_EQ(savedCells(1), 0);
            // Rules out only the live score and does not demand 0, because choosing another
            // difficulty leaves the stored score as it was.
            EXPECT_NE(store().getInt(savedScoreKey(1), 0), 14);
            // On disk too: a process killed now comes back to no board.
            EXPECT_FALSE(store().dirty());
        }
}

/// A stand-in ad facade that answers the by-name request.
class Facade : public engine::Component {
    ENGINE_COMPONENT(Facade)
public:
    // The facade is called by this string and not through its type, so the string has to match the
    // name the caller asks for.
    static void bindMethods(engine::MethodTable& t) { t.add("ShowGenericVideoAd", &Facade::ShowGenericVideoAd); }
    void ShowGenericVideoAd() { ++shown; }
    int shown = 0;
};

TEST_F(SceneFlow, TheLoadIsScheduledWhetherOrNotAnAdShows) {
    engine::Object& keep = world().createObject("AdFacade");
    // The facade must outlive two scene loads, into the board and back to the menu, because its
    // counter is read after the second.
    keep.keepAcrossLoads();
    auto& facade = keep.addComponent<Facade>();
    UI_Controller::adFacade(world()) = &facade;
    openBoard(1);
    tap("PauseBtn");
    const double seconds = secondsToLoad([&] { tapIn("PauseDB", "HomeButton"); });
    EXPECT_EQ(facade.shown, 1);
    EXPECT_FALSE(logHas("interstitial requested"));
    // The same 0.5 s as in the table's pause-dialog home row, where no facade is set.
    EXPECT_NEAR(seconds, 0.5, kFrame / 2);
    EXPECT_EQ(scene(), "MainMenue");
}

TEST_F(SceneFlow, WithoutAFacadeAnInterstitialRequestIsOneLogLine) {
    open("MainMenue");
    // Counting the lines first shows that the request adds exactly one, besides having the right
    // text.
    const size_t lines = world().log().lines().size();
    ui()->showInterAD();
    ASSERT_EQ(world().log().lines().size(), lines + 1);
    EXPECT_EQ(world().log().lines().back(), "info: interstitial requested: no ad facade, nothing shown");
}

}  // namespace
}  // namespace screenstest
