#include "board/grid_cells.h"

#include <algorithm>

#include "board/board_rules.h"
#include "board/dice_cells.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "screens/ui_controller.h"

using engine::Handle;
using engine::Object;

namespace {
// A straight walk from a neighbour visits at most six further cells: enough to cross a 7 x 7 board.
constexpr int kMaxWalk = 6;
}  // namespace

GridCells* cellOf(const Object* die) {
    if (!die) return nullptr;
    Object* p = die->parent();
    return p ? p->getComponent<GridCells>() : nullptr;
}

void GridCells::bindMethods(engine::MethodTable& t) {
    t.add("SetNighbour_ObjectValue", &GridCells::SetNighbour_ObjectValue);
    t.add("CheckToDiceMerged", &GridCells::CheckToDiceMerged);
    t.add("CheckAndMoveToMergedCallDicePos", &GridCells::CheckAndMoveToMergedCallDicePos);
    t.add("NextDiceInitCallAfterMerged_DiceCell", &GridCells::NextDiceInitCallAfterMerged_DiceCell);
    t.add("LateToSopawnNewDiceToPlay", &GridCells::LateToSopawnNewDiceToPlay);
    t.add("CheckToDiceMergedFinal", &GridCells::CheckToDiceMergedFinal);
    t.add("CheckAndDestoryAfterFinalMergedCollect", &GridCells::CheckAndDestoryAfterFinalMergedCollect);
    t.add("InvokeToMergedSecondDice", &GridCells::InvokeToMergedSecondDice);
}

GridCells::GridCells()
    : left(-1), right(-1), up(-1), bottom(-1), topRight(-1), topLeft(-1), botRight(-1), botLeft(-1) {}

void GridCells::start() {
    MergedDiceSaveInList.clear();
    if (Object* ui = world().find("UIManager")) uiControllerScr = ui->getComponent<UI_Controller>();
}

// ---------------------------------------------------------------- helpers

DiceCells* GridCells::dieOnCell() const {
    Object* first = gameObject().child(0);
    return first ? first->getComponent<DiceCells>() : nullptr;
}

void GridCells::setOverlapArea(bool on) {
    if (auto* area = gameObject().getComponent<engine::Collider>()) area->setEnabled(on);
}

void GridCells::setHighlight(bool on) {
    if (auto* s = gameObject().getComponent<engine::SpriteRenderer>()) s->setEnabled(on);
}

bool GridCells::highlightShown() const {
    auto* s = gameObject().getComponent<engine::SpriteRenderer>();
    return s && s->enabled();
}

void GridCells::markOccupied() {
    CheckTo_ChildFound = CheckToChildFound::childFound;
    setOverlapArea(false);
}

void GridCells::markFree() {
    CheckTo_ChildFound = CheckToChildFound::childNotFound;
    setOverlapArea(true);
}

bool GridCells::inGroup(const DiceCells* d) const {
    return std::any_of(MergedDiceSaveInList.begin(), MergedDiceSaveInList.end(),
                       [&](const Handle<DiceCells>& h) { return h.get() == d; });
}

void GridCells::addToGroup(DiceCells* d) {
    if (d && !inGroup(d)) MergedDiceSaveInList.push_back(d);
}

// ---------------------------------------------------------------- neighbours

void GridCells::FindNeihbourForMe(int countNumberOfBlock, int numOfRows, int numOfCols) {
    const NeighbourIndexes n = neighbourIndexes(countNumberOfBlock, numOfRows, numOfCols);
    right = n.right;
    left = n.left;
    bottom = n.bottom;
    up = n.up;
    topRight = n.topRight;
    topLeft = n.topLeft;
    botRight = n.botRight;
    botLeft = n.botLeft;
    invoke("SetNighbour_ObjectValue", 1.0);
}

void GridCells::SetNighbour_ObjectValue() {
    LeftNeighbour = GetNeighbour(left);
    RightNeighbour = GetNeighbour(right);
    TopNeighbour = GetNeighbour(up);
    BottomNeighbour = GetNeighbour(bottom);
    bottomLeftNeighbour = GetNeighbour(botLeft);
    bottomRightNeighbour = GetNeighbour(botRight);
    upLeft_Neighbour = GetNeighbour(topLeft);
    upRight_Neighbour = GetNeighbour(topRight);
}

GridCells* GridCells::GetNeighbour(int childIndex) const {
    if (childIndex < 0) return nullptr;
    Object* board = gameObject().parent();
    Object* cell = board ? board->child(size_t(childIndex)) : nullptr;
    return cell ? cell->getComponent<GridCells>() : nullptr;
}

GridCells* GridCells::GetNegihbourCell(int neighbourNo) const {
    switch (neighbourNo) {
        case 0: return LeftNeighbour.get();
        case 1: return RightNeighbour.get();
        case 2: return TopNeighbour.get();
        case 3: return BottomNeighbour.get();
        default: return nullptr;
    }
}

// ---------------------------------------------------------------- merge search

bool GridCells::CheckToDiceMerged() {
    MergedDiceSaveInList.clear();
    if (occupied()) {
        if (DiceCells* d = dieOnCell()) {
            for (int dir = 0; dir < 4; ++dir)
                if (GridCells* n = GetNegihbourCell(dir)) CheckMerged(d, n);
        }
    }
    return CheckAndMoveToMergedCallDicePos();
}

void GridCells::CheckMerged(DiceCells* GridCellChild, GridCells* CheckMynighbour) {
    if (!GridCellChild || !CheckMynighbour || !CheckMynighbour->occupied()) return;
    DiceCells* e = CheckMynighbour->dieOnCell();
    if (!e || e->DiceNumber != GridCellChild->DiceNumber) return;
    addToGroup(GridCellChild);
    addToGroup(e);
    // Straight runs of equal dice that start next to the neighbour, in each direction. A die that joins only
    // through a bend after the neighbour is not part of the group.
    for (int dir = 0; dir < 4; ++dir) {
        GridCells* c = CheckMynighbour->GetNegihbourCell(dir);
        for (int step = 0; step < kMaxWalk; ++step) {
            if (c && CheckNeighbourKaNeightbourMerged(GridCellChild, c)) c = c->GetNegihbourCell(dir);
            else break;
        }
    }
}

bool GridCells::CheckNeighbourKaNeightbourMerged(DiceCells* GridCellDiceChild, GridCells* nighbourGridcell) {
    if (!GridCellDiceChild || !nighbourGridcell || !nighbourGridcell->occupied()) return false;
    DiceCells* d = nighbourGridcell->dieOnCell();
    if (!d || d->DiceNumber != GridCellDiceChild->DiceNumber || inGroup(d)) return false;
    MergedDiceSaveInList.push_back(d);
    return true;
}

// ---------------------------------------------------------------- collapse

bool GridCells::CheckAndMoveToMergedCallDicePos() {
    bool collapsed = false;
    if (MergedDiceSaveInList.size() < 3) {
        MergedDiceSaveInList.clear();
    } else {
        if (auto* ui = uiControllerScr.get()) ui->DiceMergedSoundFun();
        const engine::Vec3 here = gameObject().position();
        int points = 0;
        int value = 0;
        // Copy: marking cells must not disturb the walk over the group.
        const auto group = MergedDiceSaveInList;
        for (const auto& h : group) {
            DiceCells* g = h.get();
            if (!g) continue;
            g->MoveToMergedPos(here);
            g->inCollapse = true;
            // Freed at once so that no later search collects a collapsing die (this cell is occupied again by
            // its new die in the same step).
            if (GridCells* c = cellOf(&g->gameObject())) c->markFree();
            points += 2;
            value = g->DiceNumber;
        }
        if (auto* gm = gameManagerScript.get()) startRoutine(gm->SetNewScore(points));
        counterhcek = 0;
        NextDiceInitCallAfterMerged_DiceCell(value);
        collapsed = true;
    }
    invoke("LateToSopawnNewDiceToPlay", 0.3);
    return collapsed;
}

void GridCells::NextDiceInitCallAfterMerged_DiceCell(int Pr_DiceMergedNo) {
    if (MergedDiceSaveInList.size() > 2) startRoutine(MoveMergedDiceToTopPos());
    GameManager* gm = gameManagerScript.get();
    if (!gm) return;
    if (Pr_DiceMergedNo <= 6) AfterMergedNewDice = gm->NextDiceInit_AfterMerged(Pr_DiceMergedNo, &gameObject());
    else if (Pr_DiceMergedNo == 7) AfterMergedNewDice = gm->initFinalDice(&gameObject());
}

engine::Routine GridCells::MoveMergedDiceToTopPos() {
    // The group is read anew at every step: it is this cell's list, and only this cell's own chain step
    // (which comes after this routine) replaces it.
    if (MergedDiceSaveInList.size() >= 3) {
        for (size_t i = 0; i < MergedDiceSaveInList.size(); ++i) {
            co_await engine::Wait{0.13};
            if (i >= MergedDiceSaveInList.size()) break;
            DiceCells* d = MergedDiceSaveInList[i].get();
            if (!d) continue;
            d->gameObject().setParent(nullptr, true);
            if (auto* ui = uiControllerScr.get()) ui->DiceDestoryInGridSoundfun();
            d->IsFound_MoveToTopCorner = true;
            d->setAnimatorEnabled(false);
        }
    }
    if (Object* nd = AfterMergedNewDice.get()) {
        // The cell is marked for its new die only while that die stays there. A neighbouring collapse may have
        // taken it meanwhile (and marked the cell free): it is still the cell's child until that collapse
        // sends it off, and marking the cell now would leave it occupied with no die once it has gone.
        auto* d = nd->getComponent<DiceCells>();
        if (d && d->standsOnCell()) cellOf(nd)->markOccupied();
        // The chain step runs in any case: it also tests the second die of a pair.
        startRoutine(AfterMerged_NewSpawnDiceCallMergedFun(nd));
    }
}

engine::Routine GridCells::AfterMerged_NewSpawnDiceCallMergedFun(Handle<Object> pr_TempDicTile) {
    co_await engine::Wait{0.2};
    // The new die may have been swept away meanwhile (a blast, another collapse): then there is nothing of it
    // to test, even while a collapse that took it still holds it on its cell.
    if (Object* nd = pr_TempDicTile.get())
        if (auto* d = nd->getComponent<DiceCells>(); d && d->standsOnCell()) cellOf(nd)->CheckToDiceMerged();
    GameManager* gm = gameManagerScript.get();
    if (!gm) co_return;
    auto& placed = gm->CurrentPlaceDiceInGridCellList;
    if (placed.size() > 1) {
        Handle<DiceCells> second = placed[1];
        if (DiceCells* d = second.get()) {
            if (GridCells* c = cellOf(&d->gameObject())) {
                ++counterhcek;
                c->CheckToDiceMerged();
                auto it = std::find(placed.begin(), placed.end(), second);
                if (it != placed.end()) placed.erase(it);
            }
        }
    }
}

void GridCells::LateToSopawnNewDiceToPlay() {
    GameManager* gm = gameManagerScript.get();
    if (!gm) return;
    Object* holder = gm->TilePlaceHolder.get();
    if (holder && holder->childCount() == 0) gm->DiceInitializeFun();
}

// ---------------------------------------------------------------- final blast

bool GridCells::CheckToDiceMergedFinal() {
    MergedDiceSaveInList.clear();
    DiceCells* f = dieOnCell();
    for (int dir = 0; dir < 4; ++dir)
        if (GridCells* n = GetNegihbourCell(dir)) CheckMergedFinal(f, n);
    CheckAndDestoryAfterFinalMergedCollect();
    return false;
}

void GridCells::CheckMergedFinal(DiceCells* GridCellChild, GridCells* CheckMynighbour) {
    if (!CheckMynighbour) return;
    if (CheckMynighbour->gameObject().childCount() > 0) addToGroup(CheckMynighbour->dieOnCell());
    addToGroup(GridCellChild);
    for (int dir = 0; dir < 4; ++dir) {
        GridCells* c = CheckMynighbour->GetNegihbourCell(dir);
        for (int step = 0; step < kMaxWalk && c; ++step) {
            CheckNeighbourKaNeightbourMergedFinal(GridCellChild, c);
            c = c->GetNegihbourCell(dir);
        }
    }
}

bool GridCells::CheckNeighbourKaNeightbourMergedFinal(DiceCells* /*GridCellDiceChild*/, GridCells* nighbourGridcell) {
    if (!nighbourGridcell) return false;
    if (nighbourGridcell->occupied()) addToGroup(nighbourGridcell->dieOnCell());
    return true;
}

bool GridCells::CheckAndDestoryAfterFinalMergedCollect() {
    if (auto* ui = uiControllerScr.get()) ui->DiceMergedSoundFun();
    const auto listed = MergedDiceSaveInList;
    for (const auto& h : listed) {
        DiceCells* d = h.get();
        if (!d || d->destroying()) continue;
        if (GridCells* c = cellOf(&d->gameObject())) c->markFree();
        d->DiceNo7MergedSpawnPartFinalMerged();
        world().destroy(&d->gameObject());
    }
    if (auto* gm = gameManagerScript.get()) startRoutine(gm->SetNewScore(10));
    MergedDiceSaveInList.clear();
    return false;
}

// ---------------------------------------------------------------- animation-event operations

bool GridCells::CheckDiceMergedNumberIsSame(DiceCells* FirstCell, DiceCells* SecondCell) const {
    return FirstCell && SecondCell && FirstCell->DiceNumber == SecondCell->DiceNumber;
}

void GridCells::InvokeToMergedSecondDice() {
    if (auto* gm = gameManagerScript.get()) gm->InvokeToMergedSecondDice();
}

void GridCells::SetMergedCallDice_ParentValue(DiceCells* MergedCallFunDice) {
    if (!MergedCallFunDice) return;
    GridCells* c = cellOf(&MergedCallFunDice->gameObject());
    if (!c) return;
    if (c != this || MergedCallFunDice->DiceNumber == 7) c->markFree();
    else c->markOccupied();
}
