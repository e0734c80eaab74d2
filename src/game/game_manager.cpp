#include "game/game_manager.h"
#include "game/game_recorder.h"

#include <algorithm>
#include <utility>

#include "board/dice_cells.h"
#include "board/grid_cells.h"
#include "board/sound_effects.h"
#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "game/board_start.h"
#include "game/game_rules.h"
#include "game/store_codec.h"

using engine::Handle;
using engine::Object;
using engine::Vec3;

namespace {

void showNumber(engine::Text* text, int value) {
    if (text) text->text = std::to_string(value);
}

void setActive(const Handle<Object>& h, bool on) {
    if (Object* o = h.get()) o->setActive(on);
}

}  // namespace

void GameManager::bindMethods(engine::MethodTable& t) {
    t.add("SetGridInitializationValue", &GameManager::SetGridInitializationValue);
    t.add("SetGridAllCells_Neighbour", &GameManager::SetGridAllCells_Neighbour);
    t.add("ApplyTheembgfun", &GameManager::ApplyTheembgfun);
    t.add("DiceInitializeFun", &GameManager::DiceInitializeFun);
    t.add("CheckWhichDiceNeed_ToSpwan", &GameManager::CheckWhichDiceNeed_ToSpwan);
    t.add("DiceInit_ToSpawnFun", &GameManager::DiceInit_ToSpawnFun);
    t.add("InvokeToMergedSecondDice", &GameManager::InvokeToMergedSecondDice);
    t.add("CheckDicePlaceBoolLateTrue", &GameManager::CheckDicePlaceBoolLateTrue);
    t.add("ConfettiActivate", &GameManager::ConfettiActivate);
    t.add("ActiveCommonConffetti", &GameManager::ActiveCommonConffetti);
    t.add("ActieGridDice_Animation", &GameManager::ActieGridDice_Animation);
    t.add("InvokeToGameOverDB", &GameManager::InvokeToGameOverDB);
    t.add("GetSaveGameValueData", &GameManager::GetSaveGameValueData);
    t.add("DeleteGridTilePrefKey", &GameManager::DeleteGridTilePrefKey);
    // Saved game, undo and power-up.
    t.add("SaveGamePlayValue", &GameManager::SaveGamePlayValue);
    t.add("GotoHomeBtn", &GameManager::GotoHomeBtn);
    t.add("UnodButtonFun", &GameManager::UnodButtonFun);
    t.add("CompleteUnod", &GameManager::CompleteUnod);
    t.add("CloseTextwithDelay_Undo", &GameManager::CloseTextwithDelay_Undo);
    t.add("OpenPowerUpDialogue_Btn", &GameManager::OpenPowerUpDialogue_Btn);
    t.add("PowerButton", &GameManager::PowerButton);
    t.add("OpenPowerUpDB", &GameManager::OpenPowerUpDB);
    t.add("ClosePowerDB", &GameManager::ClosePowerDB);
    t.add("ClosePowerDialogue", &GameManager::ClosePowerDialogue);
    t.add("CompleteReward", &GameManager::CompleteReward);
    t.add("CloseTextwithDelay_PowerUp", &GameManager::CloseTextwithDelay_PowerUp);
}

GameManager::GameManager() : UndoCounter(2), powerUpCounter(2) {}

GridCells* GameManager::cellAt(size_t k) const {
    if (k >= GridAll_CellsObjList.size()) return nullptr;
    Object* o = GridAll_CellsObjList[k].get();
    if (!o) return nullptr;
    if (k < cellComponents_.size())
        if (GridCells* c = cellComponents_[k].get(); c && !c->destroying() && &c->gameObject() == o) return c;
    return o->getComponent<GridCells>();
}

void GameManager::reportEvent(const std::string& what) {
    if (auto* ui = uiControllerScr.get()) ui->callMethod("ReportEvent", what);
}

BoardModel GameManager::boardModel(std::vector<DiceCells*>* dice) const {
    std::vector<GridCells*> cells(GridAll_CellsObjList.size());
    for (size_t k = 0; k < cells.size(); ++k) cells[k] = cellAt(k);
    return readBoard(cells, gridRowsValue, gridColumnsValue, dice);
}

// ---------------------------------------------------------------- start-up

void GameManager::awake() {
    {
        // An issued start seeds the game before its record's head takes the random state; a saved game goes
        // on from its own.
        const auto& store = world().store();
        const int slot = playingDaily(store) ? kDailySlot : currentMode_ID(world());
        beginBoardGame(world(), slot, hasSavedGame(store, slot));
    }
    recordGameStarted(*this);  // before the store is read or a random number drawn
    // The day's game has a slot of its own (a replay's store has just been given the record's start).
    SaveSlot = playingDaily(world().store()) ? kDailySlot : currentMode_ID(world());
    // A controller whose scene was unloaded reads as empty, so a reloaded board registers its own.
    if (!instance(world())) instance(world()) = this;

    NewSCore = loadScore(savedScoreKey(SaveSlot));

    // Any mode other than 1 and 2 reads the hard best score here; only the check at game over is strict.
    std::string bestKey = bestScoreKey(currentMode_ID(world()));
    if (bestKey.empty()) bestKey = bestScoreKey(3);
    const int storedBest = loadScore(bestKey);
    BestScore = std::max(storedBest, NewSCore);
    // A resumed game that had already passed the best shows the best it made.
    bestShown_ = BestScore;
    showNumber(BestScoreTex_TopField.get(), bestShown_);

    loadCharges(kUndoChargesKey, UndoCounter, UndoUseCounterText.get(), watchAd_undo, UndoBtn.get());
    loadCharges(kPowerUpChargesKey, powerUpCounter, powerUpCounterText.get(), watchAd_powerUp, powerUpBtn.get());

    ModeId = currentMode_ID(world());
    // The menu's Continue goes back to the game played last.
    if (boardCellsOf(ModeId) > 0 && !playingDailyGame()) world().store().setInt(kLastPlayedModeKey, ModeId);
    ApplyTheembgfun();
    SpawnDiceNumberlist.clear();
    SetGridInitializationValue(ModeId);
    GetSaveGameValueData();
}

void GameManager::onDestroy() { recordBoardLeft(world()); }

bool GameManager::replaceText(const std::string& key, int fallback) {
    auto& store = world().store();
    if (!store.hasKey(key) || store.holdsInt(key)) return false;
    world().log().warning("store: " + key + " holds text, not a number; taken as " + std::to_string(fallback));
    store.setInt(key, fallback);
    return true;
}

int GameManager::loadScore(const std::string& key) {
    auto& store = world().store();
    if (replaceText(key, 0)) return 0;
    const int score = store.getInt(key, 0);
    if (isSaneScore(score)) return score;
    // Damage, or a hand-edited store: near the integer limit every count-up would overflow, and below 0 the
    // game would end with a score its own record refuses.
    world().log().warning("store: " + key + " holds " + std::to_string(score) + ", not a score from 0 to " +
                          std::to_string(kHighestScore) + "; taken as 0");
    store.setInt(key, 0);
    return 0;
}

void GameManager::loadCharges(const std::string& key, int& counter, engine::Text* text, bool& watchAd,
                              Object* button) {
    auto& store = world().store();
    if (!store.hasKey(key)) store.setInt(key, kMostCharges);
    replaceText(key, kMostCharges);
    counter = store.getInt(key, kMostCharges);
    if (!isSaneCharges(counter)) {
        world().log().warning("store: " + key + " holds " + std::to_string(counter) + ", more than the " +
                              std::to_string(kMostCharges) + " charges there can be; taken as " +
                              std::to_string(kMostCharges));
        counter = kMostCharges;
        store.setInt(key, counter);
    }
    showNumber(text, counter);
    if (counter <= 0) {
        // Used up in an earlier game (or damaged below zero): the button asks for a video from the start.
        counter = 0;
        store.setInt(key, 0);
        showNumber(text, 0);
        watchAd = true;
        if (button)
            if (Object* badge = button->child(1)) badge->setActive(true);
    }
}

void GameManager::start() { DiceInitializeFun(); }

void GameManager::update() {
    // The undo button can act only while there is a drop to take back.
    if (Object* btn = UndoBtn.get())
        if (auto* b = btn->getComponent<engine::Button>()) {
            const bool want = !DiceNoLenght.empty() && !DicPlaceGridParentTileName.empty();
            if (b->interactable != want) b->interactable = want;
        }
}

void GameManager::ApplyTheembgfun() {
    if (BgSpritelist.empty()) return;
    const int index = world().random().range(0, int(BgSpritelist.size()));
    if (auto* bg = BgObj.get()) bg->sprite = BgSpritelist[size_t(index)];
    if (auto* circle = rotatedobj.get())
        if (size_t(index) < RotatecircleSprlist.size()) circle->sprite = RotatecircleSprlist[size_t(index)];
}

void GameManager::SetGridInitializationValue(int ModeNumber) {
    Object* board = nullptr;
    int size = 0;
    switch (ModeNumber) {
        case 3: board = EasyGridParentObj.get(); size = 5; break;
        case 2: board = MediumGridParentObj.get(); size = 6; break;
        case 1: board = HardGridParentObj.get(); size = 7; break;
        default: break;  // no board for other ids: the screens only ever set 1 to 3
    }
    if (!board) return;
    board->setActive(true);
    gridRowsValue = gridColumnsValue = size;
    GridAll_CellsObjList = GetCurrentModeGridCell(board);
    cellComponents_.clear();
    for (const auto& h : GridAll_CellsObjList) cellComponents_.push_back(h->getComponent<GridCells>());
    SetGridAllCells_Neighbour();
}

std::vector<Handle<Object>> GameManager::GetCurrentModeGridCell(Object* gridObj) const {
    std::vector<Handle<Object>> out;
    if (!gridObj) return out;
    for (Object* ch : gridObj->children()) out.push_back(ch);
    return out;
}

void GameManager::SetGridAllCells_Neighbour() {
    for (int i = 0; i < gridRowsValue; ++i)
        for (int j = 0; j < gridColumnsValue; ++j)
            if (GridCells* c = cellAt(size_t(i * gridColumnsValue + j)))
                c->FindNeihbourForMe(i * gridColumnsValue + j, gridRowsValue, gridColumnsValue);
}

// ---------------------------------------------------------------- next piece

void GameManager::DiceInitializeFun() {
    if (!restoredPiece_.empty()) {
        // The restored game's piece, paid for or not, comes back in place of a new draw.
        SpawnDiceNumberlist = std::exchange(restoredPiece_, {});
        DiceInit_ToSpawnFun();
        return;
    }
    CheckWhichDiceNeed_ToSpwan();
    if (!SpawnDiceNumberlist.empty()) DiceInit_ToSpawnFun();
}

void GameManager::CheckWhichDiceNeed_ToSpwan() {
    const NextPieceRow& row = nextPieceRow(GetGridCellHighistValue());
    GetDicNumberValueFromDiceNumberFormuls(row.singles, row.pairs);
}

void GameManager::GetDicNumberValueFromDiceNumberFormuls(const std::vector<int>& pr_SingleDiceNoArray,
                                                         const std::vector<std::vector<int>>& Pr_DoubleDiceNumberArr) {
    const NextPieceRow row{pr_SingleDiceNoArray, Pr_DoubleDiceNumberArr};
    for (int v : drawNextPiece(row, CheckNumberOfGridCellEmpty(), world().random())) SpawnDiceNumberlist.push_back(v);
}

int GameManager::GetGridCellHighistValue() const {
    // The dice standing on the cells, not the occupancy marks: a die still collapsing, or a final die while it
    // spins, counts.
    return highestDie(boardModel());
}

bool GameManager::CheckNumberOfGridCellEmpty() const { return nearlyFull(boardModel()); }

void GameManager::DiceInit_ToSpawnFun() {
    const engine::Template* tmpl = nullptr;
    if (SpawnDiceNumberlist.size() == 1) tmpl = &SingleDiceObj;
    else if (SpawnDiceNumberlist.size() == 2) tmpl = &DoubleDicesObj;
    if (!tmpl || !*tmpl) {
        world().log().error("no piece template for " + std::to_string(SpawnDiceNumberlist.size()) + " values");
        SpawnDiceNumberlist.clear();
        return;
    }
    Object& piece = world().instantiate(*tmpl, TilePlaceHolder.get());
    offeredPiece_ = &piece;
    offeredValues_ = SpawnDiceNumberlist;
    piece.setLocalPosition({0, 0, -1});
    SetInitDiceLocalScale(&piece, ModeId);
    startRoutine(SetDiceValueAndTrueBol_ToMove(&piece));
    startRoutine(LateToCheckGameOver(&piece));
}

void GameManager::SetInitDiceLocalScale(Object* DicesParentObj, int modeId) {
    if (!DicesParentObj) return;
    float scale = 0, radius = 0;
    switch (modeId) {
        case 1: scale = 0.7f; radius = 1.7f; break;
        case 2: scale = 0.8f; radius = 1.5f; break;
        case 3: scale = 1.0f; break;  // the template's touch radius stays
        default: return;
    }
    DicesParentObj->setLocalScale({scale, scale, scale});
    if (radius > 0)
        if (auto* area = DicesParentObj->getComponent<engine::CircleArea>()) area->radius = radius;
}

engine::Routine GameManager::SetDiceValueAndTrueBol_ToMove(Handle<Object> pr_TempDicTile) {
    for (size_t i = 0;; ++i) {
        Object* piece = pr_TempDicTile.get();
        // The routine stops with its piece (undo or the power-up replaced it): the values in the list belong
        // to the replacement now, and it has its own routine.
        if (!piece) co_return;
        if (i >= piece->childCount()) break;
        co_await engine::Wait{0.1};
        piece = pr_TempDicTile.get();
        if (!piece || piece->destroying()) co_return;
        if (piece->childCount() > 0 && i < piece->childCount() && i < SpawnDiceNumberlist.size()) {
            const int value = SpawnDiceNumberlist[i];
            if (auto* d = piece->child(i)->getComponent<DiceCells>()) {
                d->setSprite(GetDiceSprite(value));
                d->IsFoundMove = true;
                d->DiceNumber = value;
            }
        }
    }
    SpawnDiceNumberlist.clear();
}

std::string GameManager::GetDiceSprite(int DiceNo) const {
    if (DiceNo < 1 || size_t(DiceNo) > DiceSprite.size()) return "";
    return DiceSprite[size_t(DiceNo - 1)];
}

engine::Color GameManager::GetDiceSpriteColor(int DiceNo) const {
    if (DiceNo < 1 || size_t(DiceNo) > DiceColorlist.size()) return {};
    return DiceColorlist[size_t(DiceNo - 1)];
}

// ---------------------------------------------------------------- placement and merge outcome

bool GameManager::PlaceDiceCall_DiceMergedDice_Fun(int DiceNo) {
    auto& placed = CurrentPlaceDiceInGridCellList;
    auto cellOfEntry = [&](size_t i) -> GridCells* {
        if (i >= placed.size()) return nullptr;
        DiceCells* d = placed[i].get();
        return d ? cellOf(&d->gameObject()) : nullptr;
    };
    // Every cell test asks for the next piece 0.3 s later, and the drop emptied the holder. A dropped die can
    // be gone before its hand-over (a final blast, or another collapse, swept it off in those 0.3 s): what
    // still stands is tested all the same, and when nothing could be tested the controller asks for the piece
    // itself, or no piece and no game-over test would ever come again.
    bool tested = false;
    auto test = [&](GridCells* c) {
        tested = true;
        return c->CheckToDiceMerged();
    };
    if (DiceNo == 1) {
        // Entry 1 on its own (an animation event may ask for it): test that cell once, then forget the drop,
        // so the chain step of a collapse at entry 0 does not test it a second time.
        if (GridCells* c = cellOfEntry(1)) test(c);
        placed.clear();
    } else if (placed.size() == 1) {
        if (GridCells* c = cellOfEntry(size_t(DiceNo))) test(c);
        placed.clear();
    } else if (placed.size() >= 2) {
        GridCells* first = cellOfEntry(size_t(DiceNo));
        // After a collapse the second die waits: the collapse's chain step tests it once the new die stands.
        if (first && test(first)) return false;
        // The first die did not collapse, or is gone: the second is tested now, and the drop is done with.
        if (GridCells* second = cellOfEntry(1)) test(second);
        placed.clear();
    }
    if (!tested) startRoutine(requestPieceAfterUntestedDrop());
    return false;
}

engine::Routine GameManager::requestPieceAfterUntestedDrop() {
    co_await engine::Wait{0.3};
    // The same check as a cell's after its test.
    requestPieceIfHolderEmpty();
}

void GameManager::requestPieceIfHolderEmpty() {
    Object* holder = TilePlaceHolder.get();
    if (holder && holder->childCount() == 0) DiceInitializeFun();
}

void GameManager::InvokeToMergedSecondDice() { PlaceDiceCall_DiceMergedDice_Fun(1); }

Object* GameManager::NextDiceInit_AfterMerged(int CurrentMerdgedDiceNo, Object* MergedCallGridCell) {
    const int n = CurrentMerdgedDiceNo + 1;
    GridCells* cell = MergedCallGridCell ? MergedCallGridCell->getComponent<GridCells>() : nullptr;
    if (n > 7 || !cell || !NextDiceAfterMergedObj) return nullptr;
    cell->markOccupied();
    cell->setHighlight(false);
    Object& die = world().instantiate(NextDiceAfterMergedObj, MergedCallGridCell);
    die.setLocalPosition({0, 0, 0});
    auto* d = die.getComponent<DiceCells>();
    if (!d) return &die;
    d->NewDiceSpawnAfterMergedPart();
    d->DiceNumber = n;
    recordDieShown(*this, n);
    d->setSortingOrder(cell->childSortignID);
    if (auto* ui = uiControllerScr.get()) ui->NewDiceSpawnsoundFun();
    startRoutine(SetDiceValueAfterNextSpwanDice(&die, n));
    if (d->DiceNumber == 7) d->DiceNo7_SpawnPart();
    return &die;
}

Object* GameManager::initFinalDice(Object* MergedCallGridCell) {
    if (!MergedCallGridCell || !FinalDiceObj) return nullptr;
    Object& die = world().instantiate(FinalDiceObj, MergedCallGridCell);
    die.setLocalPosition({0, 0, 0});
    die.setLocalScale({0, 0, 0});
    if (auto* d = die.getComponent<DiceCells>()) {
        d->NewDiceSpawnAfterMergedPart();
        d->IncreaseScaleToOneAndActiveRotation();
        recordDieShown(*this, d->DiceNumber);
    }
    return &die;
}

engine::Routine GameManager::SetDiceValueAfterNextSpwanDice(Handle<Object> pr_TempDicTile, int DiceNo) {
    if (Object* die = pr_TempDicTile.get()) {
        if (auto* d = die->getComponent<DiceCells>()) d->setSprite(GetDiceSprite(DiceNo));
        die->setName(std::to_string(DiceNo));
    }
    co_return;
}

void GameManager::DiceNo7MergedSpawnPartGO(Vec3 Pos) {
    if (!DiceNo7MergedPart) return;
    Object& fx = world().instantiate(DiceNo7MergedPart, &gameObject());
    fx.setPosition(Pos);
    if (auto* p = fx.getComponent<engine::ParticleEffect>()) p->play();
    world().destroy(&fx, 0.4);
}

void GameManager::CheckDicePlaceBoolLateTrue() { CheckIsDicePlaceInGrid = true; }

// ---------------------------------------------------------------- score

void GameManager::countUpScore(int points, int chainStep, Vec3 where) {
    startRoutine(SetNewScore(points, scorePopOf(chainStep)));
    if (chainStep >= 2) startRoutine(CallOutChain(chainStep, where));
}

float GameManager::scorePopOf(int chainStep) {
    // A quarter more per step after the first, up to a swell of 2.5.
    return std::min(kScorePop + 0.25f * float(std::max(chainStep, 1) - 1), 2.5f);
}

std::string GameManager::chainCalloutShown() const {
    const engine::Text* t = chainCalloutText.get();
    return t && t->gameObject().activeInHierarchy() ? t->text : std::string();
}

engine::Routine GameManager::CallOutChain(int chainStep, Vec3 where) {
    engine::Text* t = chainCalloutText.get();
    if (!t) co_return;
    const int mine = ++calloutsStarted_;
    const Handle<engine::Text> text(*t);
    t->text = "Chain ×" + std::to_string(chainStep) + "!";
    // Above the merge cell, kept inside the board's width so the words never run off the screen.
    const Vec3 from{std::clamp(where.x, -1.6f, 1.6f), where.y + 0.6f, 0};
    const engine::Color colour = t->color;
    t->gameObject().setActive(true);
    for (double elapsed = 0; elapsed < kChainCalloutSeconds; elapsed += world().time().delta) {
        engine::Text* now = text.get();
        if (!now || calloutsStarted_ != mine) co_return;  // a later step has the callout now
        const float k = float(elapsed / kChainCalloutSeconds);
        // Pops in from a swell, drifts up a little, and fades in its last third.
        const float swell = k < 0.15f ? 1.6f - 0.6f * (k / 0.15f) : 1.0f;
        now->gameObject().setPosition({from.x, from.y + 0.4f * k, 0});
        now->gameObject().setLocalScale({swell, swell, 1});
        now->color = {colour.r, colour.g, colour.b, k > 0.67f ? colour.a * (1 - k) / 0.33f : colour.a};
        co_await engine::NextFrame();
    }
    if (engine::Text* now = text.get(); now && calloutsStarted_ == mine) {
        now->color = colour;
        now->gameObject().setActive(false);
    }
}

engine::Routine GameManager::SetNewScore(int Pr_Count, float popScale) {
    // The points are the score's from the start; NewSCore only shows them one by one. Whatever this count-up
    // has not added yet is held in pointsToCount, also if the routine is ended before its last point.
    struct Pending {
        Handle<GameManager> gm;
        int left;
        ~Pending() {
            if (GameManager* g = gm.get()) g->pointsToCount -= left;
        }
    } pending{this, std::clamp(Pr_Count, 0, INT_MAX - pointsToCount)};  // pointsToCount is never negative
    pointsToCount += pending.left;
    const int points = pending.left;
    for (int i = 0; i < points; ++i) {
        if (auto* t = NewScoreText_TopField.get()) {
            t->gameObject().setLocalScale({popScale, popScale, popScale});
            t->text = std::to_string(NewSCore);
        }
        co_await engine::Wait{0.03};
        // Adding and showing happen in one step: the text never shows a score the game does not have.
        if (NewSCore < INT_MAX) ++NewSCore;  // a score at the limit stays there rather than wrap around
        --pointsToCount;
        --pending.left;
        if (auto* t = NewScoreText_TopField.get()) {
            t->gameObject().setLocalScale({1, 1, 1});
            t->text = std::to_string(NewSCore);
        }
        showNumber(NewScoreText_goverDb.get(), NewSCore);
        // Past the best, the best follows the score up (it is stored when the game ends).
        if (NewSCore > bestShown_) {
            bestShown_ = NewSCore;
            showNumber(BestScoreTex_TopField.get(), bestShown_);
        }
    }
    BestScore = NewSCore;
}

void GameManager::CheckBestScore(int level, bool openLeaderBoard) {
    // The day's game is ranked on the day's board, not against the mode's best.
    const std::string key = playingDailyGame() ? "" : bestScoreKey(level);
    if (key.empty()) return;
    auto& store = world().store();
    if (BestScore > store.getInt(key, 0)) {
        store.setInt(key, BestScore);
        showNumber(BestScoreTex_TopField.get(), store.getInt(key, 0));
        showNumber(BestScoreText_goverDb.get(), store.getInt(key, 0));
        if (openLeaderBoard) {
            setActive(conffeties_GameOver_Common, false);
            invoke("ConfettiActivate", 1.0);
        }
    } else if (!openLeaderBoard) {
        setActive(conffeties_GameOver, false);
        invoke("ActiveCommonConffetti", 1.0);
    }
}

void GameManager::settleBestScore() {
    const std::string key = playingDailyGame() ? "" : bestScoreKey(ModeId);
    if (key.empty() || bestAwaitsRecord_) return;
    auto& store = world().store();
    const int candidate = std::max(BestScore, scoreToSave());
    if (candidate > store.getInt(key, 0)) store.setInt(key, candidate);
}

void GameManager::ConfettiActivate() { setActive(conffeties_GameOver, true); }

void GameManager::ActiveCommonConffetti() { setActive(conffeties_GameOver_Common, true); }

// ---------------------------------------------------------------- game over

engine::Routine GameManager::LateToCheckGameOver(Handle<Object> P_TempDicTile) {
    co_await engine::Wait{0.8};
    if (gameEnding) co_return;  // one sequence per game
    if (CheckGameOverFun(P_TempDicTile.get())) {
        gameEnding = true;
        decidedDice_ = diceToSave();
        decidedPiece_ = offeredValues_;
        invoke("ActieGridDice_Animation", 0.2);
    }
}

bool GameManager::CheckGameOverFun(Object* Pr_DiceSpanw) const {
    // A piece dropped or replaced before its test is gone: the next piece carries its own test.
    if (!Pr_DiceSpanw || Pr_DiceSpanw->destroying()) return false;
    // The board's geometry gives the neighbours the links are wired from, also during the first second when
    // the links are still empty (the first piece is tested before they are wired).
    return pieceFitsNowhere(boardModel(), int(Pr_DiceSpanw->childCount()));
}

bool GameManager::CheckNeighbourRightNotNull(const GridCells* Grid_Cells) const { return neighbourFree(Grid_Cells, 1); }

bool GameManager::CheckNeighbourTopNotNull(const GridCells* Grid_Cells) const { return neighbourFree(Grid_Cells, 2); }

bool GameManager::neighbourFree(const GridCells* cell, int dir) const {
    if (!cell) return false;
    const BoardModel b = boardModel();
    for (int k = 0; k < b.size(); ++k)
        if (cellAt(size_t(k)) == cell) return b.isFree(b.neighbour(k, dir));
    return false;
}

void GameManager::ActieGridDice_Animation() {
    for (const auto& h : GridAll_CellsObjList) {
        Object* cell = h.get();
        if (!cell || cell->childCount() == 0) continue;
        if (auto* d = cell->child(0)->getComponent<DiceCells>()) {
            d->setAnimatorEnabled(true);
            if (auto* a = d->gameObject().getComponent<engine::Animator>()) a->setTrigger("IsTriger");
            d->DiceNo7MergedSpawnPart();
        }
    }
    startRoutine(MoveAllDrigDiceToTopPos());
}

engine::Routine GameManager::MoveAllDrigDiceToTopPos() {
    for (size_t i = 0; i < GridAll_CellsObjList.size(); ++i) {
        Object* cell = GridAll_CellsObjList[i].get();
        if (!cell || cell->childCount() == 0) continue;
        co_await engine::Wait{0.05};
        cell = GridAll_CellsObjList[i].get();
        if (!cell || cell->childCount() == 0) continue;
        auto* d = cell->child(0)->getComponent<DiceCells>();
        if (!d) continue;
        d->setAnimatorEnabled(false);
        DiceNo7MergedSpawnPartGO(cell->position());
        if (auto* ui = uiControllerScr.get()) ui->DiceDestoryInGridSoundfun();
        d->IsFound_MoveToTopCorner = true;
    }
    invoke("InvokeToGameOverDB", 1.0);
}

void GameManager::InvokeToGameOverDB() {
    setActive(conffeties_GameOver, false);
    const std::string key = bestScoreKey(currentMode_ID(world()));
    auto& store = world().store();
    // Read before the check stores it: a game that beats the stored best is celebrated.
    const bool newBest = !key.empty() && !playingDailyGame() && BestScore > store.getInt(key, 0);
    const bool hadBest = !key.empty() && store.hasKey(key);
    const int bestBefore = hadBest ? store.getInt(key, 0) : 0;
    // The record's end, its count and the best copy land first: only then is the best settled in the store
    // (and flushed at once), so whenever the process dies, a best score in the store has its record. When a
    // full disk holds the record back, the best waits for it: the recorder settles it once the record lands.
    bestAwaitsRecord_ = !recordGameOver(*this);
    DeleteGridTilePrefKey();
    CheckBestScore(currentMode_ID(world()), false);
    setActive(newBestCelebration, newBest);
    if (!key.empty()) showNumber(BestScoreText_goverDb.get(), std::max(store.getInt(key, 0), BestScore));
    if (bestAwaitsRecord_ && !key.empty()) {
        if (hadBest) store.setInt(key, bestBefore);
        else store.deleteKey(key);
    }
    showNumber(NewScoreText_goverDb.get(), NewSCore);
    setActive(GameOverDB, true);
    gameOverSettled_ = true;
    store.setInt(savedScoreKey(SaveSlot), 0);  // as every later save writes it: the game is over
    // The game's start is used: its id goes with it (the record keeps it).
    store.deleteKey(gameIdKey(SaveSlot));
    // One attempt a day: the day's game is over.
    if (playingDailyGame() && store.getString(kDailyKindKey) == kDailyKindRanked)
        store.setString(kDailyDoneKey, store.getString(kDailyDayKey));
    store.flush();
}

// ---------------------------------------------------------------- saved game (board side)

void GameManager::GridDiceInit_AfterSaveOnApplicationQuite(int CurrentMerdgedDiceNo, Object* MergedCallGridCell) {
    const int v = CurrentMerdgedDiceNo;
    GridCells* cell = MergedCallGridCell ? MergedCallGridCell->getComponent<GridCells>() : nullptr;
    if (v > 7 || !cell || !NextDiceAfterMergedObj) return;
    cell->markOccupied();
    cell->setHighlight(false);
    Object& die = world().instantiate(NextDiceAfterMergedObj, MergedCallGridCell);
    // Cleared before the die's first update, so a restored die does not play its landing animation.
    if (auto* restored = die.getComponent<DiceCells>()) restored->IsNEwDiceInGrid = false;
    die.setLocalPosition({0, 0, 0});
    die.setLocalScale({0, 0, 0});
    auto* d = die.getComponent<DiceCells>();
    if (!d) return;
    d->setSortingOrder(cell->childSortignID);
    die.setName(std::to_string(v));
    d->DiceNumber = v;
    recordDieShown(*this, v);
    d->setSprite(GetDiceSprite(v));
    if (v == 7) d->DiceNo7_SpawnPart();
    d->IncreaseScaleToOne();
}

void GameManager::DeleteGridTilePrefKey() {
    auto& store = world().store();
    for (size_t i = 0; i < GridAll_CellsObjList.size(); ++i) {
        // Also the entries a restore took out of memory but left on disk: the board they held is over.
        store.deleteKey(savedCellKey(SaveSlot, int(i)));
    }
    store.deleteKey(savedPieceKey(SaveSlot));
    store.deleteKey(savedRandomKey(SaveSlot));
    store.deleteKey(savedRecordKey(SaveSlot));
}
