#pragma once
// The screen controller of a scene: one instance in the main menu (IsMainMenue set) and one on the board
// (on the object "UIManager", with gameManagerScr set). It moves the player between scenes, answers the
// back key, shows and hides dialogs, asks for interstitials and plays the seven sound effects.
//
// Scene changes that follow a dialog's "Close" animation are delayed calls by name on this controller, so
// they die with the scene that scheduled them. Every effect is a one-shot on `aduioPlaySourec`, so effects
// overlap each other instead of cutting each other off, and every effect is silent while
// AppController::isSound (muted) is set.
#include <string>

#include "board/sound_effects.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "seams/ad_seam.h"

class GameManager;

class UI_Controller : public SoundEffects {
    ENGINE_COMPONENT(UI_Controller)
public:
    static void bindMethods(engine::MethodTable& t);

    // Sound-effect clips (clip identifiers of the scene's sound bank). They come first in the declaration.
    std::string ClickSound = "click";
    std::string DiceDragSound = "dragback";
    std::string DiceMergedSound = "merge";
    std::string NewDiceSpawnsound = "newdie";
    std::string DicePlacedSound = "placed";
    std::string Dicedesotrysound = "destroy";
    std::string DiceSwipeSound = "swipe";
    /// A chain's later steps: this clip name followed by the step, 2 to kHighestChainClip (longer chains
    /// keep the highest).
    std::string DiceChainMergedSound = "merge";
    static constexpr int kHighestChainClip = 5;
    /// The source every effect plays on (set in the scene).
    engine::Handle<engine::AudioSource> aduioPlaySourec;
    /// The board's game controller; empty in the main menu.
    engine::Handle<GameManager> gameManagerScr;
    /// Set on the main menu's instance, clear on the board's.
    bool IsMainMenue = false;
    /// The pause dialog (board only).
    engine::Handle<engine::Object> pauseDb;
    /// The difficulty dialog's animator (main menu only).
    engine::Handle<engine::Animator> difficultyDbAnimator;
    /// The question before a restart throws a scored game away (board only), and its two lines of words.
    engine::Handle<engine::Object> restartConfirmDb;
    engine::Handle<engine::Text> restartConfirmLine1;
    engine::Handle<engine::Text> restartConfirmLine2;

    /// Where interstitial requests go: the run's registered ad facade (see seams/ad_seam.h), which gets
    /// "ShowGenericVideoAd" called by name.
    static engine::Handle<engine::Component>& adFacade(engine::World& w) { return AdSeam::facadeOf(w); }

    /// Screen sleep: the main menu follows the system setting, the board keeps the screen awake.
    void start() override;
    /// The back key, once nothing on top of the screen took it (screens/back_key.h): quits from the main menu;
    /// on the board shows the pause dialog at once (a second press hides it as the dialog on top).
    void update() override;

    // --- dialogs and scene flow (the animator arguments are the objects that carry the animators) ---
    void PauseDb_Close(engine::Handle<engine::Object> pauseAnimator);
    void CloseDb();
    void PauseDB_Home(engine::Handle<engine::Object> pauseAnimator);
    void PauseDB_Replay(engine::Handle<engine::Object> pauseDbAnim);
    /// The pause dialog's restart button: a game with points asks first (restartConfirmDb), any other game
    /// restarts at once (PauseDB_Replay).
    void PauseDB_AskRestart(engine::Handle<engine::Object> pauseDbAnim);
    /// The question's Restart: the pause dialog's restart, for the game asked about.
    void RestartConfirmed();
    /// A difficulty button: 1, 2 or 3 chooses that mode, a negative id keeps the current one.
    void GamePlay(int modeID);
    /// The game-over dialog's home button; it asks for the game's-end interstitial as the player leaves.
    void GotoHome();
    /// The game-over dialog's restart button; the same interstitial.
    void ReplayGame();
    void LoadLevel_Home();
    void LoadLevel_Gameplay();
    /// The main menu's ways to the online scores: the leaderboard screen, and the login screen with the
    /// player's account (name, picture, logout).
    void LoadLevel_Leaderboard();
    void LoadLevel_Login();
    void ActiveDB(engine::Handle<engine::Object> OB);
    void DeActiveDB(engine::Handle<engine::Object> OB);
    void showInterAD();
    /// The hook through which the game reports a named event. It records nothing and has no effect.
    void ReportEvent(std::string eventValue);

    // --- sound effects (SoundEffects) ---
    void ClickSoundFun() override;
    void DiceDragSoundfun() override;
    void DicePlacedInGridSoundfun() override;
    void DiceSwipeSoundFun() override;
    void DiceMergedSoundFun() override;
    void DiceChainMergedSoundFun(int chainStep) override;
    void NewDiceSpawnsoundFun() override;
    void DiceDestoryInGridSoundfun() override;

private:
    void playEffect(const std::string& clip);
    /// Fires "Close" on the animator of that object (logged when there is none).
    void fireClose(engine::Object* withAnimator, const char* what);
    /// Stores 0 under the score key of the current mode.
    void resetSavedScore();
    /// The board's controller, or nullptr with one log line naming the operation that needed it.
    GameManager* boardController(const char* operation);
};
