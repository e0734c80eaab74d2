// Undo: takes back the latest drop while its dice still stand unchanged in their cells, and offers the same
// piece again in place of the current one. It never reverses a collapse or a score: a record whose dice
// have changed is dropped without effect and without taking a charge.
//
// Records are kept at every drop the piece reports (recordDrop): one string of values and one of cell names
// (formats in store_codec.h), pushed together on DiceNoLenght and DicPlaceGridParentTileName. They live in
// memory only.
//
// Charges live under "UndoCounter". With none left the button asks for a rewarded video instead; a watched
// video gives one charge back (CompleteUnod). The button is usable only while there is a record (update()).
#include <algorithm>

#include "board/dice_cells.h"
#include "board/grid_cells.h"
#include "board/sound_effects.h"
#include "engine/object.h"
#include "game/game_manager.h"
#include "game/game_recorder.h"
#include "game/store_codec.h"
#include "seams/app_controller.h"
#include "seams/toast_seam.h"

using engine::Object;

namespace {

/// The die standing unchanged on a cell: alone there and standing, so never while a collapse runs on it (the
/// leaving die and the merged die are both children of the landing cell, the other cells of the group are
/// marked free).
DiceCells* standingDie(const Object& cellObj) {
    auto* cell = cellObj.getComponent<GridCells>();
    return cell ? cell->dieAtRest() : nullptr;
}

void showBadge(const engine::Handle<Object>& button, bool on) {
    if (Object* b = button.get())
        if (Object* badge = b->child(1)) badge->setActive(on);
}

}  // namespace

void GameManager::recordDrop(const std::vector<int>& values, const std::vector<std::string>& cellNames) {
    for (int v : values) recordDieShown(*this, v);
    DiceNoLenght.push_back(formatUndoValues(values));
    DicPlaceGridParentTileName.push_back(formatUndoCells(cellNames));
}

void GameManager::UnodButtonFun() {
    // A dialog on top (or closing) owns the screen, as it does for the piece: a press that got through its
    // shade while it shrinks must not change the board under it.
    if (AppController::of(world()).isDialogue) return;
    // The game is ending: a die taken back now would free a cell of a board that is being cleared and offer
    // a piece that could be dropped there behind the game-over dialog.
    if (gameEnding) return;
    if (watchAd_undo) {
        requestRewardedVideo(1);
        return;
    }
    if (DiceNoLenght.empty() || DicPlaceGridParentTileName.empty()) return;
    const std::string values = DiceNoLenght.back();
    const std::string names = DicPlaceGridParentTileName.back();
    DiceNoLenght.pop_back();
    DicPlaceGridParentTileName.pop_back();

    const std::optional<std::vector<int>> v = parseUndoValues(values);
    const std::vector<std::string> n = parseUndoCells(names);
    if (v) {
        ReSpawnUndoDicesAndResetGridTile_IFHaveSameDice(*v, n);
    } else {
        world().log().error("undo: record \"" + values + "\" is not a list of die values; dropped");
    }
    reportEvent("Undo Used");
}

void GameManager::ReSpawnUndoDicesAndResetGridTile_IFHaveSameDice(const std::vector<int>& Pr_DiceNumberslist,
                                                                  const std::vector<std::string>& Pr_GridetileNameArr) {
    const auto& V = Pr_DiceNumberslist;
    const auto& N = Pr_GridetileNameArr;
    bool tookBack = false;
    auto takeCharge = [&] {
        UndoCounter = UndoCounter - 1;
        world().store().setInt(kUndoChargesKey, UndoCounter);
        if (auto* t = UndoUseCounterText.get()) t->text = std::to_string(UndoCounter);
    };
    // Only values a piece can carry come back as a piece.
    const bool valuesOk = std::all_of(V.begin(), V.end(), [](int x) { return x >= 1 && x <= kHighestDieValue; });
    if (valuesOk && N.size() >= V.size()) {
        if (V.size() == 2) {
            if (GridCell_TileValueReset(N[0], V[0]) && GridCell_TileValueReset(N[1], V[1])) {
                DestoryGridTileChild(N[0], V[0]);
                DestoryGridTileChild(N[1], V[1]);
                takeCharge();
                SpawnSinglePowersUpDice(V);
                tookBack = true;
            }
        } else if (V.size() == 1) {
            if (GridCell_TileValueReset(N[0], V[0])) {
                takeCharge();
                DestoryGridTileChild(N[0], V[0]);
                SpawnSinglePowersUpDice(V);
                tookBack = true;
            }
        }
    }
    // The rules drop such a record without a word; the player is told why the press did nothing.
    if (!tookBack) ToastSeam::show(world(), kUndoMergedMessage);
    if (UndoCounter < 1) {
        UndoCounter = 0;
        world().store().setInt(kUndoChargesKey, 0);
        if (auto* t = UndoUseCounterText.get()) t->text = std::to_string(UndoCounter);
        watchAd_undo = true;
        showBadge(UndoBtn, true);
    }
}

bool GameManager::GridCell_TileValueReset(const std::string& stTileName, int DiceNo) const {
    for (const auto& h : GridAll_CellsObjList) {
        Object* cellObj = h.get();
        if (!cellObj || cellObj->name() != stTileName) continue;
        if (DiceCells* d = standingDie(*cellObj); d && d->DiceNumber == DiceNo) return true;
    }
    return false;
}

void GameManager::DestoryGridTileChild(const std::string& stTileName, int DiceNo) {
    for (const auto& h : GridAll_CellsObjList) {
        Object* cellObj = h.get();
        if (!cellObj || cellObj->name() != stTileName) continue;
        DiceCells* d = standingDie(*cellObj);
        if (!d || d->DiceNumber != DiceNo) continue;
        world().destroy(&d->gameObject());
        if (auto* cell = cellObj->getComponent<GridCells>()) cell->markFree();
    }
}

void GameManager::CompleteUnod() {
    recordReward(*this, 1);
    UndoCounter = 1;
    watchAd_undo = false;
    world().store().setInt(kUndoChargesKey, 1);
    if (auto* t = UndoUseCounterText.get()) t->text = std::to_string(UndoCounter);
    showBadge(UndoBtn, false);
}

void GameManager::CloseTextwithDelay_Undo() {
    if (Object* b = UndoBtn.get())
        if (Object* badge = b->child(2)) badge->setActive(false);
}
