// A world is one run of the application: what a run remembers across its scene loads (the mode, the mute
// switch, the dialog and main-menu ad flags, the live board controller, the kept music player, the ad
// facade seam) belongs to its world, so a second world beside it, or a new one after it, starts fresh.
#include "screens/sound_player.h"
#include "screens_fixture.h"

namespace screenstest {
namespace {

class Facade : public engine::Component {
    ENGINE_COMPONENT(Facade)
public:
    static void bindMethods(engine::MethodTable&) {}
};

class OneRunPerWorld : public ScreensTest {
public:
    /// Plays a run into a state that differs from a fresh one in every per-run value.
    void playIntoTheBoard() {
        open("MainMenue");
        tap("SoundButton");  // muted
        tap("PlayButton");
        tapIn("DifficultyDialog", "HardButton");
        rt->advance(0.4);
        ASSERT_EQ(scene(), "GamePlay");
        rt->advance(1.1);
        tap("PauseBtn");
        UI_Controller::adFacade(world()) = &world().createObject("AdFacade").addComponent<Facade>();

        AppController& app = AppController::of(world());
        ASSERT_TRUE(app.isSound);
        ASSERT_TRUE(app.isDialogue);
        ASSERT_TRUE(app.chartBoostMainMenu);
        ASSERT_EQ(GameManager::currentMode_ID(world()), 3);
        ASSERT_TRUE(GameManager::instance(world()));
        ASSERT_TRUE(SoundPlayer::Instace(world()));
        ASSERT_TRUE(UI_Controller::adFacade(world()));
    }

    /// A run that has only just started on `w`, in its main menu.
    static void expectFresh(engine::World& w) {
        const AppController& app = AppController::of(w);
        EXPECT_FALSE(app.isSound);
        EXPECT_FALSE(app.isDialogue);
        EXPECT_FALSE(app.chartBoostMainMenu);
        EXPECT_EQ(GameManager::currentMode_ID(w), 1);
        EXPECT_FALSE(GameManager::instance(w)) << "no board in this run yet";
        EXPECT_FALSE(UI_Controller::adFacade(w));
        SoundPlayer* player = SoundPlayer::Instace(w).get();
        ASSERT_NE(player, nullptr) << "the run's own music player is kept";
        EXPECT_EQ(&player->world(), &w);
        bool playing = false;
        for (const auto& l : w.recordedAudio().loops) playing = playing || (l.clip == "music" && l.playing);
        EXPECT_TRUE(playing) << "the music plays: this run was never muted";
    }
};

TEST_F(OneRunPerWorld, AWorldBesideAPlayedRunStartsFreshAndLeavesTheOtherAsItWas) {
    playIntoTheBoard();
    const engine::Handle<SoundPlayer> firstPlayer = SoundPlayer::Instace(world());
    const engine::Handle<GameManager> firstBoard = GameManager::instance(world());

    engine::HeadlessRuntime beside;
    registerScenes(beside.world());
    beside.world().loadSceneNow(beside.world().sceneIndex("MainMenue"));
    beside.step();
    expectFresh(beside.world());

    // The second run plays its own board, in its own mode, under its own controller.
    beside.world().findComponent<UI_Controller>()->GamePlay(2);
    beside.advance(0.4);
    ASSERT_EQ(beside.world().activeScene(), "GamePlay");
    GameManager* besideBoard = GameManager::instance(beside.world()).get();
    ASSERT_NE(besideBoard, nullptr);
    EXPECT_EQ(&besideBoard->world(), &beside.world());
    EXPECT_EQ(besideBoard->ModeId, 2);

    EXPECT_EQ(GameManager::currentMode_ID(world()), 3);
    EXPECT_TRUE(GameManager::instance(world()) == firstBoard);
    EXPECT_TRUE(SoundPlayer::Instace(world()) == firstPlayer);
    EXPECT_TRUE(AppController::of(world()).isSound);
    EXPECT_TRUE(AppController::of(world()).isDialogue);
}

TEST_F(OneRunPerWorld, TheNextWorldAfterAPlayedRunStartsFresh) {
    playIntoTheBoard();
    restart();
    open("MainMenue");
    expectFresh(world());
}

}  // namespace
}  // namespace screenstest
