#pragma once
// The game controller of the board scene, on the scene object "GameManger": difficulty and board set-up,
// next-piece generation, the hand-over from a drop to the merge tests, the dice a merge makes, score and best
// score, and game over. Dice and pieces find it by that object name, other components through `instance`.
//
// The saved-game, undo and power-up operations are defined in game_manager_save.cpp, game_manager_undo.cpp
// and game_manager_powerup.cpp; the counters they use are loaded at creation here.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "board/board_host.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "game/store_codec.h"

class GridCells;
class DiceCells;
class SoundEffects;
namespace engine {
class SpriteRenderer;
}

class GameManager : public BoardHost {
    ENGINE_COMPONENT(GameManager)
public:
    static void bindMethods(engine::MethodTable& t);

    GameManager();

    // Board objects. Their names run against the mode words: the 7 x 7 board of mode 1 (easy) is the one in
    // HardGridParentObj, the 5 x 5 board of mode 3 (hard) the one in EasyGridParentObj.
    engine::Handle<engine::Object> EasyGridParentObj;    ///< 25 cells, mode 3
    engine::Handle<engine::Object> MediumGridParentObj;  ///< 36 cells, mode 2
    engine::Handle<engine::Object> HardGridParentObj;    ///< 49 cells, mode 1
    int UndoCounter;
    int powerUpCounter;
    int gridRowsValue = 0;
    int gridColumnsValue = 0;
    int ModeId = 0;  ///< copy of currentMode_ID taken at creation
    /// Where this board's game is saved: its mode, or kDailySlot for the day's game (store_codec.h).
    int SaveSlot = 0;
    bool playingDailyGame() const { return SaveSlot == kDailySlot; }
    /// What the board keeps for the whole run (in the world's run state): the live controller and the mode.
    struct PerRun {
        engine::Handle<GameManager> instance;
        int currentMode_ID = 1;
    };
    /// Mode to play: 1 easy 7 x 7, 2 medium 6 x 6, 3 hard 5 x 5. Set by the screens; survives scene loads;
    /// 1 at the start of every run.
    static int& currentMode_ID(engine::World& w) { return w.run().get<PerRun>().currentMode_ID; }
    std::vector<engine::Color> DiceColorlist;  ///< colour of value n at n - 1
    std::vector<std::string> DiceSprite;       ///< face of value n at n - 1 (seven entries at least)
    std::vector<engine::Handle<engine::Object>> GridAll_CellsObjList;  ///< active board, row-major
    std::vector<std::string> BgSpritelist;
    std::vector<std::string> RotatecircleSprlist;
    engine::Template SingleDiceObj;
    engine::Template DoubleDicesObj;
    engine::Template NextDiceAfterMergedObj;
    engine::Template FinalDiceObj;
    engine::Handle<engine::Object> TilePlaceHolder;  ///< its first child is the current piece
    engine::Handle<engine::Object> GameOverDB;
    engine::Handle<engine::Object> PauseDB;
    engine::Template DimondTileSpanwPartiObj;
    engine::Template GameOverDiceFirstMovePartObj;
    engine::Template DiceNo7MergedPart;
    engine::Handle<engine::SpriteRenderer> BgObj;
    engine::Handle<engine::SpriteRenderer> rotatedobj;
    engine::Handle<engine::Text> NewScoreText_TopField;
    engine::Handle<engine::Text> BestScoreTex_TopField;
    engine::Handle<engine::Text> NewScoreText_goverDb;
    engine::Handle<engine::Text> BestScoreText_goverDb;
    /// Calls a chain out over the board ("Chain ×2!") from its second collapse on; hidden between chains.
    engine::Handle<engine::Text> chainCalloutText;
    std::vector<int> SpawnDiceNumberlist;  ///< values of the piece being made, child order
    std::vector<engine::Handle<DiceCells>> CurrentPlaceDiceInGridCellList;  ///< dice of the latest drop
    bool CheckIsDicePlaceInGrid = false;
    int NumberOfDicePlaceCounter = 0;
    engine::Handle<SoundEffects> uiControllerScr;  ///< the screen controller; set by the scene
    engine::Handle<engine::Object> topCornerDumbPosObj;  ///< where removed dice fly
    /// The run's live board controller: the first one created, until its scene is unloaded.
    static engine::Handle<GameManager>& instance(engine::World& w) { return w.run().get<PerRun>().instance; }
    int NewSCore = 0;
    int BestScore = 0;
    engine::Handle<engine::Object> conffeties_GameOver;
    engine::Handle<engine::Object> conffeties_GameOver_Common;
    /// The game-over dialog's celebration of a new best ("New best!" and its confetti, in front of the dialog);
    /// shown when the dialog opens on a game that beat the stored best, hidden otherwise.
    engine::Handle<engine::Object> newBestCelebration;
    /// Undo records, one entry per drop: values, each followed by ",". The top of the stack is back().
    std::vector<std::string> DiceNoLenght;
    /// Undo records: target cell names, each followed by ",". Pushed and popped together with DiceNoLenght.
    std::vector<std::string> DicPlaceGridParentTileName;
    engine::Handle<engine::Object> UndoBtn;     ///< child 1: watch-video badge; child 2: text badge
    engine::Handle<engine::Object> powerUpBtn;  ///< the same two badges
    engine::Handle<engine::Text> UndoUseCounterText;
    engine::Handle<engine::Text> powerUpCounterText;
    bool watchAd_undo = false;
    bool watchAd_powerUp = false;
    int diceNum = 0;
    engine::Handle<engine::Object> noAdsText;
    engine::Handle<engine::Object> powerUpDialogue;
    /// Set when a piece's fit test fails: the board is clearing and the game-over dialog will follow. From
    /// then on undo and the power-up do nothing, and no second game-over sequence starts.
    bool gameEnding = false;

    void awake() override;
    void start() override;
    void update() override;
    /// The board goes: its game record keeps what it has (game_recorder.h).
    void onDestroy() override;

    // --- start-up and board set-up ---
    void SetGridInitializationValue(int ModeNumber);
    std::vector<engine::Handle<engine::Object>> GetCurrentModeGridCell(engine::Object* gridObj) const;
    void SetGridAllCells_Neighbour();
    void ApplyTheembgfun();

    // --- next piece ---
    void DiceInitializeFun();
    void CheckWhichDiceNeed_ToSpwan();
    void GetDicNumberValueFromDiceNumberFormuls(const std::vector<int>& pr_SingleDiceNoArray,
                                                const std::vector<std::vector<int>>& Pr_DoubleDiceNumberArr);
    int GetGridCellHighistValue() const;
    bool CheckNumberOfGridCellEmpty() const;
    void DiceInit_ToSpawnFun();
    void SetInitDiceLocalScale(engine::Object* DicesParentObj, int modeId);
    engine::Routine SetDiceValueAndTrueBol_ToMove(engine::Handle<engine::Object> pr_TempDicTile);
    std::string GetDiceSprite(int DiceNo) const;
    engine::Color GetDiceSpriteColor(int DiceNo) const;

    // --- placement bookkeeping and merge outcome ---
    bool PlaceDiceCall_DiceMergedDice_Fun(int DiceNo) override;
    void InvokeToMergedSecondDice() override;
    engine::Object* NextDiceInit_AfterMerged(int CurrentMerdgedDiceNo, engine::Object* MergedCallGridCell) override;
    engine::Object* initFinalDice(engine::Object* MergedCallGridCell) override;
    engine::Routine SetDiceValueAfterNextSpwanDice(engine::Handle<engine::Object> pr_TempDicTile, int DiceNo);
    void DiceNo7MergedSpawnPartGO(engine::Vec3 Pos);
    void CheckDicePlaceBoolLateTrue();

    // --- score ---
    /// `popScale`: how far the score text swells before each point (a chain's later steps swell it more).
    engine::Routine SetNewScore(int Pr_Count, float popScale = kScorePop);
    /// The score's swell for a count-up of a collapse at that step of its chain.
    static float scorePopOf(int chainStep);
    static constexpr float kScorePop = 1.5f;
    /// How long a chain's callout stays (seconds of game time).
    static constexpr double kChainCalloutSeconds = 1.1;
    /// Shows "Chain ×N!" over the board near `where`: it pops in, drifts up and fades.
    engine::Routine CallOutChain(int chainStep, engine::Vec3 where);
    /// The words of the chain callout on screen, or empty.
    std::string chainCalloutShown() const;
    void CheckBestScore(int level, bool openLeaderBoard);
    void ConfettiActivate();
    void ActiveCommonConffetti();

    // --- game over ---
    engine::Routine LateToCheckGameOver(engine::Handle<engine::Object> P_TempDicTile);
    bool CheckGameOverFun(engine::Object* Pr_DiceSpanw) const;
    /// The cell's right (top) neighbour on the active board is free, as the fit test of a pair reads it.
    bool CheckNeighbourRightNotNull(const GridCells* Grid_Cells) const;
    bool CheckNeighbourTopNotNull(const GridCells* Grid_Cells) const;
    void ActieGridDice_Animation();
    engine::Routine MoveAllDrigDiceToTopPos();
    void InvokeToGameOverDB();

    // --- saved game (game_manager_save.cpp, except the two the board needs itself) ---
    /// Writes the dice on the board, the piece on offer and the score of the current mode to the store, and
    /// flushes it.
    void SaveGamePlayValue();
    /// The score with every point of the count-ups under way: what a save writes.
    int scoreToSave() const { return int(std::min<long long>(INT_MAX, (long long)NewSCore + pointsToCount)); }
    /// Stores the game's score as the mode's best when it beats it (a game saved after its dialog opened).
    void settleBestScore();
    /// The dice a save writes: cell index, cell name and value of every die that stays on the board.
    struct SavedDie {
        int index;
        std::string cell;
        int value;
    };
    std::vector<SavedDie> diceToSave() const;
    /// Restores the saved board, its offered piece and the score at creation, deleting every entry it reads.
    void GetSaveGameValueData();
    /// Puts a die of value v into a cell the way a restore does: no sound, no merge test, no points.
    void GridDiceInit_AfterSaveOnApplicationQuite(int CurrentMerdgedDiceNo, engine::Object* MergedCallGridCell);
    /// Deletes the saved-board entries and the saved piece of the current mode (the saved score is left alone).
    void DeleteGridTilePrefKey();
    /// The player chose to start over (a restart, or another difficulty): the screens have dropped this game
    /// from the store, and from now on nothing saves it again, whatever pauses, resumes or quits before the
    /// board scene is replaced.
    void abandonGame() { gameAbandoned_ = true; }
    /// A saved game of the mode waits in the store: some cell of its board has a saved-board entry.
    static bool hasSavedGame(const engine::KeyValueStore& store, int mode);
    /// The saved game the main menu's Continue resumes: the one of the mode played last, else the first mode
    /// (easy first) that has one; 0 when no mode has a saved game.
    static int modeToContinue(const engine::KeyValueStore& store);
    /// The board's home button: click, save, main menu.
    void GotoHomeBtn();
    /// Going to the background and coming back both save; so does quitting.
    void onAppPause(bool paused) override;
    void onAppQuit() override;

    // --- undo (game_manager_undo.cpp) ---
    /// What the player reads when undo finds the dice of its record changed (merged or blasted away).
    static constexpr const char* kUndoMergedMessage = "Those dice have merged";
    void UnodButtonFun();
    /// Takes back one drop given its values and cell names, if its dice still stand unchanged.
    void ReSpawnUndoDicesAndResetGridTile_IFHaveSameDice(const std::vector<int>& Pr_DiceNumberslist,
                                                         const std::vector<std::string>& Pr_GridetileNameArr);
    /// Some cell of that name has a die of that value standing on it.
    bool GridCell_TileValueReset(const std::string& stTileName, int DiceNo) const;
    /// Removes such dice (no sound, no effect, no points) and frees their cells.
    void DestoryGridTileChild(const std::string& stTileName, int DiceNo);
    /// A watched undo video: one charge.
    void CompleteUnod();
    void CloseTextwithDelay_Undo();

    // --- power-up die (game_manager_powerup.cpp) ---
    void OpenPowerUpDialogue_Btn();
    /// A value button of the power-up dialog.
    void PowerButton(int DiceNumber);
    void OpenPowerUpDB();
    /// Replaces the next piece by a piece of these values (undo uses it too).
    void SpawnSinglePowersUpDice(const std::vector<int>& Pr_DiceNumberslist);
    void ClosePowerDB();
    void ClosePowerDialogue();
    /// A watched power-up video: one charge, stored at once.
    void CompleteReward();
    void CloseTextwithDelay_PowerUp();

    // --- the board's seam (BoardHost) ---
    BoardModel boardModel(std::vector<DiceCells*>* dice = nullptr) const override;
    /// Cell k of the active board (GridAll_CellsObjList), or null.
    GridCells* cellAt(size_t k) const;
    std::vector<engine::Handle<DiceCells>>& placedDice() override { return CurrentPlaceDiceInGridCellList; }
    /// Pushes the record onto DiceNoLenght and DicPlaceGridParentTileName (game_manager_undo.cpp).
    void recordDrop(const std::vector<int>& values, const std::vector<std::string>& cellNames) override;
    /// Starts SetNewScore on the controller itself, and from a chain's second step on calls the chain out.
    void countUpScore(int points, int chainStep, engine::Vec3 where) override;
    void requestPieceIfHolderEmpty() override;
    engine::Object* removedDiceCorner() const override { return topCornerDumbPosObj.get(); }
    const engine::Template& sevenEffect() const override { return DimondTileSpanwPartiObj; }

private:
    /// The neighbour of an active board's cell in direction `dir` (BoardModel::neighbour) is free.
    bool neighbourFree(const GridCells* cell, int dir) const;
    /// Reports a named event through the screen controller's hook (by name: the hook is no sound effect).
    void reportEvent(const std::string& what);
    /// Asks the live ad facade for a rewarded video (0 power-up, 1 undo); one log line when there is none.
    void requestRewardedVideo(int purpose);
    /// A score under `key` of the store, refused (logged, and 0 stored in its place) when no game could reach it.
    int loadScore(const std::string& key);
    /// Text under a number's `key` is damage: logged, `fallback` stored in its place, and true returned.
    bool replaceText(const std::string& key, int fallback);
    void loadCharges(const std::string& key, int& counter, engine::Text* text, bool& watchAd, engine::Object* button);
    /// Points of the count-ups under way that NewSCore does not show yet. They belong to the score all the
    /// same: a save in the middle of a count-up writes NewSCore plus these, so no point of a collapse is lost.
    int pointsToCount = 0;
    /// The best score the top bar shows: the stored best, until the score of this game passes it and the
    /// best follows the score up point by point.
    int bestShown_ = 0;
    /// Counts the callouts started, so an older one's routine leaves the text to the newer one.
    int calloutsStarted_ = 0;
    /// Set by abandonGame: this board is being left for a new game, and its saves write nothing.
    bool gameAbandoned_ = false;
    /// The piece on offer and its values in child order (set as it is made: its dice show their values
    /// only a moment later). A save writes them while that piece still holds all its dice.
    engine::Handle<engine::Object> offeredPiece_;
    std::vector<int> offeredValues_;
    /// The board and piece of a game whose piece fits nowhere, taken when the test found it: until the dialog
    /// has written the game's record and settled its best score, a save keeps this game (which ends again as
    /// soon as it is restored), so a kill in the clearing leaves neither a best without its record nor a lost
    /// game. Once the dialog has done it (`gameOverSettled_`), a save writes the game as over.
    std::vector<SavedDie> decidedDice_;
    std::vector<int> decidedPiece_;
    bool gameOverSettled_ = false;
    bool bestAwaitsRecord_ = false;  ///< a full disk held the record back: the recorder settles the best
    /// The piece of the restored game, offered once, in place of the first piece drawn.
    std::vector<int> restoredPiece_;
    /// The cell component of every entry of GridAll_CellsObjList, found when the board is set up: the merge
    /// search reads the whole board, and finding each cell's component anew every time would cost more than
    /// the search. An entry that no longer matches its object is looked up again.
    std::vector<engine::Handle<GridCells>> cellComponents_;
    /// A drop none of whose dice could be tested at its hand-over: 0.3 s later, a piece if the holder is empty.
    engine::Routine requestPieceAfterUntestedDrop();
};
