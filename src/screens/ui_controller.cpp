#include "screens/ui_controller.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/world.h"
#include "game/board_start.h"
#include "game/game_manager.h"
#include "game/store_codec.h"
#include "screens/back_key.h"
#include "seams/app_controller.h"

namespace {
constexpr const char* kMainMenuScene = "MainMenue";
constexpr const char* kBoardScene = "GamePlay";
constexpr const char* kLeaderboardScene = "02_LeaderboardMenu";
constexpr const char* kLoginScene = "01_MainMenu";
}  // namespace

void UI_Controller::bindMethods(engine::MethodTable& t) {
    t.add("PauseDb_Close", &UI_Controller::PauseDb_Close);
    t.add("CloseDb", &UI_Controller::CloseDb);
    t.add("PauseDB_Home", &UI_Controller::PauseDB_Home);
    t.add("PauseDB_Replay", &UI_Controller::PauseDB_Replay);
    t.add("PauseDB_AskRestart", &UI_Controller::PauseDB_AskRestart);
    t.add("RestartConfirmed", &UI_Controller::RestartConfirmed);
    t.add("GamePlay", &UI_Controller::GamePlay);
    t.add("GotoHome", &UI_Controller::GotoHome);
    t.add("ReplayGame", &UI_Controller::ReplayGame);
    t.add("LoadLevel_Home", &UI_Controller::LoadLevel_Home);
    t.add("LoadLevel_Gameplay", &UI_Controller::LoadLevel_Gameplay);
    t.add("LoadLevel_Leaderboard", &UI_Controller::LoadLevel_Leaderboard);
    t.add("LoadLevel_Login", &UI_Controller::LoadLevel_Login);
    t.add("ActiveDB", &UI_Controller::ActiveDB);
    t.add("DeActiveDB", &UI_Controller::DeActiveDB);
    t.add("showInterAD", &UI_Controller::showInterAD);
    t.add("ReportEvent", &UI_Controller::ReportEvent);

    t.add("ClickSoundFun", &UI_Controller::ClickSoundFun);
    t.add("DiceDragSoundfun", &UI_Controller::DiceDragSoundfun);
    t.add("DicePlacedInGridSoundfun", &UI_Controller::DicePlacedInGridSoundfun);
    t.add("DiceSwipeSoundFun", &UI_Controller::DiceSwipeSoundFun);
    t.add("DiceMergedSoundFun", &UI_Controller::DiceMergedSoundFun);
    t.add("DiceChainMergedSoundFun", &UI_Controller::DiceChainMergedSoundFun);
    t.add("NewDiceSpawnsoundFun", &UI_Controller::NewDiceSpawnsoundFun);
    t.add("DiceDestoryInGridSoundfun", &UI_Controller::DiceDestoryInGridSoundfun);
}

// ---------------------------------------------------------------- frame work

void UI_Controller::start() {
    // The board is watched without touching the screen for long stretches; the menus are not.
    world().screen().sleepTimeout = IsMainMenue ? engine::Screen::kSystemSetting : engine::Screen::kNeverSleep;
    // From now on the login screen lies above the menu on the player's road: its back returns here.
    if (IsMainMenue) AppController::of(world()).mainMenuShown = true;
}

void UI_Controller::update() {
    // A dialog on top (the pause dialog among them, hidden at once) takes the key first.
    if (!backReachesScreen(world())) return;
    if (IsMainMenue) {
        // The main menu is the bottom of the player's road: back leaves the game, without asking.
        world().quitApplication();
        return;
    }
    // The board: the pause dialog, no animation and no sound, and the board behind keeps running.
    if (engine::Object* db = pauseDb.get()) db->setActive(true);
}

// ---------------------------------------------------------------- helpers

void UI_Controller::fireClose(engine::Object* withAnimator, const char* what) {
    engine::Animator* anim = withAnimator ? withAnimator->getComponent<engine::Animator>() : nullptr;
    if (!anim) {
        world().log().warning(std::string("UI_Controller: no animator on the ") + what + " to close");
        return;
    }
    anim->setTrigger("Close");
}

namespace {
/// The board the best scores of the ordinary games are ranked on (the login screen posts them there).
constexpr const char* kRankedBoard = "Default";
}  // namespace

void UI_Controller::resetSavedScore() {
    // The board's own slot: the day's game keeps its score apart from its mode's.
    const GameManager* gm = gameManagerScr.get();
    world().store().setInt(savedScoreKey(gm ? gm->SaveSlot : GameManager::currentMode_ID(world())), 0);
}

GameManager* UI_Controller::boardController(const char* operation) {
    GameManager* gm = gameManagerScr.get();
    if (!gm) world().log().error(std::string("UI_Controller.") + operation + ": no game controller in this scene");
    return gm;
}

// ---------------------------------------------------------------- dialogs and scene flow

void UI_Controller::PauseDb_Close(engine::Handle<engine::Object> pauseAnimator) {
    fireClose(pauseAnimator.get(), "pause dialog");
    invoke("CloseDb", 0.5);
}

void UI_Controller::CloseDb() {
    if (engine::Object* db = pauseDb.get()) db->setActive(false);
}

void UI_Controller::PauseDB_Home(engine::Handle<engine::Object> pauseAnimator) {
    fireClose(pauseAnimator.get(), "pause dialog");
    ClickSoundFun();
    // Home keeps the game in progress: the next game in this mode resumes it.
    if (GameManager* gm = boardController("PauseDB_Home")) gm->callMethod("SaveGamePlayValue");
    AppController::of(world()).chartBoostMainMenu = true;
    invoke("LoadLevel_Home", 0.5);
    // The load is already scheduled: it happens whether or not an ad shows, and never waits for one.
    showInterAD();
}

void UI_Controller::PauseDB_Replay(engine::Handle<engine::Object> pauseDbAnim) {
    fireClose(pauseDbAnim.get(), "pause dialog");
    ClickSoundFun();
    if (GameManager* gm = gameManagerScr.get()) {
        // The points of the game left behind were scored all the same: a restart counts them toward the
        // mode's best, as the end of the game would have.
        gm->settleBestScore();
        // Starting over: the new game begins from an empty board and a score of 0.
        resetSavedScore();
        gm->DeleteGridTilePrefKey();
        gm->abandonGame();
        if (!gm->playingDailyGame()) askForBoardStart(world(), kRankedBoard, gm->ModeId);
    } else {
        AppController::of(world()).chartBoostMainMenu = true;
    }
    invoke("LoadLevel_Gameplay", 1.0);
    showInterAD();
}

void UI_Controller::PauseDB_AskRestart(engine::Handle<engine::Object> pauseDbAnim) {
    GameManager* gm = gameManagerScr.get();
    engine::Object* ask = restartConfirmDb.get();
    // Nothing to lose (no points yet, or the game is already over): no question stands between the player
    // and the new game.
    const int score = gm ? gm->scoreToSave() : 0;
    if (!gm || !ask || gm->gameEnding || score <= 0) {
        PauseDB_Replay(pauseDbAnim);
        return;
    }
    const std::string key = bestScoreKey(GameManager::currentMode_ID(world()));
    const bool best = !key.empty() && score > world().store().getInt(key, 0);
    if (auto* t = restartConfirmLine1.get()) t->text = "This game scored " + std::to_string(score) + ".";
    if (auto* t = restartConfirmLine2.get()) t->text = best ? "It stays as your best." : "Its score will be lost.";
    ClickSoundFun();
    ask->setActive(true);
}

void UI_Controller::RestartConfirmed() {
    if (engine::Object* ask = restartConfirmDb.get()) ask->setActive(false);
    PauseDB_Replay(pauseDb);
}

void UI_Controller::GamePlay(int modeID) {
    if (engine::Animator* anim = difficultyDbAnimator.get()) anim->setTrigger("Close");
    if (modeID >= 1 && modeID <= 3) {
        GameManager::currentMode_ID(world()) = modeID;
    } else if (modeID >= 0) {
        // Only 1 to 3 have a board; any other id would open a scene with no board and no piece.
        world().log().warning("UI_Controller.GamePlay: no mode " + std::to_string(modeID) + ", keeping mode " +
                              std::to_string(GameManager::currentMode_ID(world())));
    }
    ClickSoundFun();
    // A difficulty opens that mode's own game, never the day's.
    world().store().deleteKey(kDailyPlayingKey);
    if (GameManager* gm = gameManagerScr.get()) {
        gm->DeleteGridTilePrefKey();  // the board being left does not come back; its score key stays
        gm->abandonGame();
    } else {
        AppController::of(world()).chartBoostMainMenu = true;
    }
    // A new game (not the mode's saved one) begins from a start of the service's, when it answers in time.
    const int mode = GameManager::currentMode_ID(world());
    if (!GameManager::hasSavedGame(world().store(), mode)) askForBoardStart(world(), kRankedBoard, mode);
    invoke("LoadLevel_Gameplay", 0.3);
}

void UI_Controller::GotoHome() {
    resetSavedScore();
    GameManager* gm = boardController("GotoHome");
    fireClose(gm ? gm->GameOverDB.get() : nullptr, "game-over dialog");
    ClickSoundFun();
    AppController::of(world()).chartBoostMainMenu = true;
    // The saved board was already dropped when the game-over dialog opened.
    invoke("LoadLevel_Home", 1.0);
    // The game's end has its interstitial here, as the player leaves the dialog, never over the result.
    showInterAD();
}

void UI_Controller::ReplayGame() {
    ClickSoundFun();
    resetSavedScore();
    GameManager* gm = boardController("ReplayGame");
    fireClose(gm ? gm->GameOverDB.get() : nullptr, "game-over dialog");
    if (gm) {
        gm->DeleteGridTilePrefKey();
        gm->abandonGame();
        if (!gm->playingDailyGame()) askForBoardStart(world(), kRankedBoard, gm->ModeId);
    }
    invoke("LoadLevel_Gameplay", 1.0);
    showInterAD();  // as GotoHome
}

void UI_Controller::LoadLevel_Home() { world().loadScene(kMainMenuScene); }

void UI_Controller::LoadLevel_Gameplay() { world().loadScene(kBoardScene); }

void UI_Controller::LoadLevel_Leaderboard() { world().loadScene(kLeaderboardScene); }

void UI_Controller::LoadLevel_Login() { world().loadScene(kLoginScene); }

void UI_Controller::ActiveDB(engine::Handle<engine::Object> OB) {
    ClickSoundFun();
    if (engine::Object* o = OB.get()) o->setActive(true);
}

void UI_Controller::DeActiveDB(engine::Handle<engine::Object> OB) {
    ClickSoundFun();
    if (engine::Object* o = OB.get()) o->setActive(false);
}

void UI_Controller::showInterAD() {
    engine::Component* facade = adFacade(world()).get();
    if (!facade || facade->destroying()) {
        world().log().info("interstitial requested: no ad facade, nothing shown");
        return;
    }
    facade->callMethod("ShowGenericVideoAd");
}

void UI_Controller::ReportEvent(std::string /*eventValue*/) {}

// ---------------------------------------------------------------- sound effects

void UI_Controller::playEffect(const std::string& clip) {
    if (AppController::of(world()).isSound) return;  // muted
    // A scene without a source simply has no effects; that is scene data, not a run-time failure.
    if (auto* src = aduioPlaySourec.get()) src->playOneShot(clip);
}

void UI_Controller::ClickSoundFun() { playEffect(ClickSound); }
void UI_Controller::DiceDragSoundfun() { playEffect(DiceDragSound); }
void UI_Controller::DicePlacedInGridSoundfun() { playEffect(DicePlacedSound); }
void UI_Controller::DiceSwipeSoundFun() { playEffect(DiceSwipeSound); }
void UI_Controller::DiceMergedSoundFun() { playEffect(DiceMergedSound); }
void UI_Controller::DiceChainMergedSoundFun(int chainStep) {
    playEffect(DiceChainMergedSound + std::to_string(std::clamp(chainStep, 2, kHighestChainClip)));
}
void UI_Controller::NewDiceSpawnsoundFun() { playEffect(NewDiceSpawnsound); }
void UI_Controller::DiceDestoryInGridSoundfun() { playEffect(Dicedesotrysound); }
