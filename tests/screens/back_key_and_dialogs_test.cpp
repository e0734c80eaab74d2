// The back key on both screens, the pause dialog, the difficulty dialog and the dialogs' show/hide helpers.
#include <filesystem>

#include "engine/animator.h"
#include "game/store_codec.h"
#include "screens/is_dialogue.h"
#include "screens_fixture.h"

namespace screenstest {
namespace {

class BackKeyAndDialogs : public ScreensTest {
public:
    void pressBack() {
        rt->back();
        rt->step();
    }
    std::vector<std::string> triggers(const std::string& object) {
        engine::Object* o = world().findIncludingInactive(object);
        auto* a = o ? o->getComponent<engine::Animator>() : nullptr;
        return a ? a->triggerHistory() : std::vector<std::string>{};
    }
};

TEST_F(BackKeyAndDialogs, BackInTheMainMenuQuitsAtOnceAndTheStoreIsOnDisk) {
    open("MainMenue");
    // Over the difficulty dialog the key closes the dialog, by its own back button; the game goes on.
    tap("PlayButton");
    pressBack();
    EXPECT_FALSE(world().quitRequested());
    rt->advance(1.1);
    EXPECT_FALSE(shown("DifficultyDialog"));
    EXPECT_EQ(scene(), "MainMenue");
    // With nothing on top of the menu: no confirmation.
    store().setInt(bestScoreKey(1), 77);
    pressBack();
    EXPECT_TRUE(world().quitRequested());
    EXPECT_TRUE(logHas("application quit requested"));
    EXPECT_FALSE(store().dirty());
    // The file itself has it: another store opened on it reads the value.
    engine::Log log;
    engine::KeyValueStore reread(log);
    ASSERT_TRUE(reread.open(rt->storePath()));
    EXPECT_EQ(reread.getInt(bestScoreKey(1)), 77);
    // The run has ended: the runtime runs no more frames.
    const uint64_t frame = world().time().frame;
    rt->frames(5);
    EXPECT_EQ(world().time().frame, frame);
}

TEST_F(BackKeyAndDialogs, BackOnTheBoardTogglesThePauseDialogWithoutAnimationOrSound) {
    open("GamePlay");
    rt->advance(1.1);
    takeSounds();
    const double clockBefore = world().time().time;
    pressBack();
    EXPECT_TRUE(shown("PauseDB"));
    EXPECT_TRUE(AppController::of(world()).isDialogue);
    EXPECT_FALSE(world().quitRequested());
    pressBack();
    EXPECT_FALSE(shown("PauseDB")) << "the second press hides it at once";
    EXPECT_FALSE(AppController::of(world()).isDialogue);
    for (const auto& t : triggers("PauseDB")) EXPECT_NE(t, "Close");
    EXPECT_TRUE(takeSounds().empty());
    // The board behind keeps running: the clock and the time scale are untouched.
    EXPECT_FLOAT_EQ(world().time().scale, 1);
    EXPECT_NEAR(world().time().time - clockBefore, 2.0 / 60, 1e-9);
}

TEST_F(BackKeyAndDialogs, BackOnTheOnlineScreensGoesBackAlongTheRoad) {
    // The leaderboard leaves as its arrow does; the login screen returns to the main menu once the player has
    // been there, and as the first screen of the run it is the bottom of the road and quits.
    struct Case {
        bool menuSeen;
        const char* screen;
        const char* after;  // the scene after the key, or nullptr: the application quit
    };
    for (const Case& c : {Case{false, "02_LeaderboardMenu", "01_MainMenu"}, Case{true, "02_LeaderboardMenu", "01_MainMenu"},
                          Case{true, "01_MainMenu", "MainMenue"}, Case{false, "01_MainMenu", nullptr}}) {
        SCOPED_TRACE(std::string(c.screen) + (c.menuSeen ? " after the menu" : " first"));
        restart();
        if (c.menuSeen) open("MainMenue");
        open(c.screen);
        pressBack();
        rt->frames(2);
        EXPECT_EQ(world().quitRequested(), c.after == nullptr);
        if (c.after) {
            EXPECT_EQ(scene(), c.after);
        }
    }
}

TEST_F(BackKeyAndDialogs, BackClosesTheMenusDialogsByTheirOwnWayOut) {
    for (const char* opener : {"RateButton", "WatchBestButton"}) {
        SCOPED_TRACE(opener);
        restart();
        open("MainMenue");
        tap(opener);
        const char* dialog = std::string(opener) == "RateButton" ? "RateDialog" : "WatchDialog";
        ASSERT_TRUE(shown(dialog));
        takeSounds();
        pressBack();
        EXPECT_FALSE(shown(dialog));
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"}) << "a tap on its close button";
        EXPECT_FALSE(world().quitRequested());
    }
}

TEST_F(BackKeyAndDialogs, PauseButtonShowsTheDialogWithAClickAndResumeClosesItAfterItsAnimation) {
    open("GamePlay");
    rt->advance(1.1);
    takeSounds();
    tap("PauseBtn");
    EXPECT_TRUE(shown("PauseDB"));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
    tapIn("PauseDB", "ResumeButton");
    EXPECT_EQ(triggers("PauseDB").back(), "Close");
    EXPECT_TRUE(shown("PauseDB")) << "hidden only once the close animation has played";
    rt->advance(0.5 - 2.0 / 60);
    EXPECT_TRUE(shown("PauseDB"));
    rt->advance(2.0 / 60);
    EXPECT_FALSE(shown("PauseDB"));
    EXPECT_FALSE(AppController::of(world()).isDialogue);
    // Shown again, it is whole again, not left shrunk by the last close.
    pressBack();
    rt->step();
    engine::Object* db = world().find("PauseDB");
    ASSERT_NE(db, nullptr);
    EXPECT_FLOAT_EQ(db->localScale().x, 1);
    EXPECT_FLOAT_EQ(db->localScale().y, 1);
}

TEST_F(BackKeyAndDialogs, AnOpenDialogSwallowsTouchesMeantForTheScreenBehindIt) {
    open("MainMenue");
    tap("PlayButton");
    ASSERT_TRUE(shown("DifficultyDialog"));
    // The sound switch sits outside the dialog's panel: with the dialog open a tap there does nothing.
    engine::Object* sw = world().find("SoundButton");
    ASSERT_NE(sw, nullptr);
    rt->tap(sw->position());
    EXPECT_FALSE(AppController::of(world()).isSound);
}

TEST_F(BackKeyAndDialogs, DifficultyBackClosesTheDialogReplaysTheMenuAndHidesItASecondLater) {
    open("MainMenue");
    tap("PlayButton");
    ASSERT_TRUE(shown("DifficultyDialog"));
    EXPECT_TRUE(AppController::of(world()).isDialogue);
    tapIn("DifficultyDialog", "BackButton");
    EXPECT_EQ(triggers("DifficultyDialog").back(), "Close");
    EXPECT_EQ(triggers("Canvas"), std::vector<std::string>{"LoadMenuOn"});
    rt->advance(1.0 - 2.0 / 60);
    EXPECT_TRUE(shown("DifficultyDialog"));
    rt->advance(2.0 / 60);
    EXPECT_FALSE(shown("DifficultyDialog"));
    EXPECT_FALSE(AppController::of(world()).isDialogue);
    EXPECT_EQ(scene(), "MainMenue");
    // And it opens again, whole.
    tap("PlayButton");
    EXPECT_TRUE(shown("DifficultyDialog"));
    EXPECT_FLOAT_EQ(world().find("DifficultyDialog")->localScale().x, 1);
}

TEST_F(BackKeyAndDialogs, ActiveDbAndDeActiveDbPlayTheClickThenShowOrHide) {
    open("MainMenue");
    takeSounds();
    tap("RateButton");
    EXPECT_TRUE(shown("RateDialog"));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
    tapIn("RateDialog", "LaterButton");
    EXPECT_FALSE(shown("RateDialog"));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
    // Muted: the dialogs still move, silently.
    AppController::of(world()).isSound = true;
    tap("RateButton");
    EXPECT_TRUE(shown("RateDialog"));
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(BackKeyAndDialogs, ScreenSleepFollowsTheScreen) {
    open("MainMenue");
    EXPECT_EQ(world().screen().sleepTimeout, engine::Screen::kSystemSetting);
    open("GamePlay");
    EXPECT_EQ(world().screen().sleepTimeout, engine::Screen::kNeverSleep);
    open("MainMenue");
    EXPECT_EQ(world().screen().sleepTimeout, engine::Screen::kSystemSetting);
}

TEST_F(BackKeyAndDialogs, DialogMarkerFollowsShowingHidingAndTheSceneUnload) {
    open("GamePlay");
    rt->advance(1.1);
    EXPECT_FALSE(AppController::of(world()).isDialogue);
    tap("PauseBtn");
    EXPECT_TRUE(AppController::of(world()).isDialogue);
    // The scene goes while the dialog is open: the flag must not outlive it, or the next board's piece would
    // never take a touch.
    tapIn("PauseDB", "HomeButton");
    rt->advance(0.6);
    ASSERT_EQ(scene(), "MainMenue");
    EXPECT_FALSE(AppController::of(world()).isDialogue);
}

TEST_F(BackKeyAndDialogs, ThePieceIgnoresTouchesWhileAMarkedDialogIsShown) {
    open("GamePlay");
    rt->advance(1.1);
    GameManager& g = *gm();
    engine::Object* piece = g.TilePlaceHolder->child(0);
    ASSERT_NE(piece, nullptr);
    const engine::Vec3 start = piece->position();
    // The game-over dialog has no shade: only its marker keeps the piece still.
    world().findIncludingInactive("GameOverDB")->setActive(true);
    ASSERT_TRUE(AppController::of(world()).isDialogue);
    rt->touchDown(start);
    rt->step();
    for (int i = 1; i <= 6; ++i) {
        rt->touchMove({start.x, start.y + 0.3f * float(i), 0});
        rt->step();
    }
    EXPECT_NEAR(piece->position().y, start.y, 1e-4);
    rt->touchUp({start.x, start.y + 1.8f, 0});
    rt->step();
}

TEST_F(BackKeyAndDialogs, HidingOneMarkedDialogOverAnotherKeepsThePieceStill) {
    open("GamePlay");
    rt->advance(1.1);
    engine::Object* piece = gm()->TilePlaceHolder->child(0);
    ASSERT_NE(piece, nullptr);
    const engine::Vec3 start = piece->position();
    world().findIncludingInactive("GameOverDB")->setActive(true);
    world().findIncludingInactive("PauseDB")->setActive(true);  // the pause dialog over the game-over dialog
    rt->step();
    ASSERT_TRUE(shown("PauseDB"));
    pressBack();  // hidden again as the dialog on top: the game-over dialog is still up
    ASSERT_FALSE(shown("PauseDB"));
    EXPECT_TRUE(AppController::of(world()).isDialogue) << "one dialog is hidden, the other is still shown";
    rt->touchDown(start);
    rt->step();
    for (int i = 1; i <= 6; ++i) {
        rt->touchMove({start.x, start.y + 0.3f * float(i), 0});
        rt->step();
    }
    EXPECT_NEAR(piece->position().y, start.y, 1e-4) << "the piece behind the game-over dialog stays put";
    rt->touchUp({start.x, start.y + 1.8f, 0});
    rt->step();
    world().findIncludingInactive("GameOverDB")->setActive(false);
    EXPECT_FALSE(AppController::of(world()).isDialogue) << "the last marked dialog has gone";
}

TEST_F(BackKeyAndDialogs, ReportEventRecordsNothing) {
    open("GamePlay");
    const size_t lines = world().log().lines().size();
    const auto entries = store().entries();
    EXPECT_TRUE(ui()->callMethod("ReportEvent", std::string("Undo Used")));
    EXPECT_EQ(world().log().lines().size(), lines);
    EXPECT_EQ(store().entries(), entries);
}

}  // namespace
}  // namespace screenstest
