#include "board/grid_cells.h"

#include <algorithm>

#include "board/board_host.h"
#include "board/board_model.h"
#include "board/board_rules.h"
#include "board/dice_cells.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/world.h"
#include "board/sound_effects.h"

using engine::Handle;
using engine::Object;

// Gives null for a die without a parent, as in its flight to the corner, and for one whose parent
// is not a cell.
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

// -1 stands for no neighbour and GetNeighbour turns it into null; 0 would point at a real cell.
GridCells::GridCells()
    : left(-1), right(-1), up(-1), bottom(-1), topRight(-1), topLeft(-1), botRight(-1), botLeft(-1) {}

void GridCells::start() {
    MergedDiceSaveInList.clear();
    if (Object* ui = world().find("UIManager")) uiControllerScr = ui->getComponent<SoundEffects>();
}

// ---------------------------------------------------------------- helpers

DiceCells* GridCells::dieOnCell() const {
    // Looks at child 0 alone and does not ask whether the die stays, so one taken by a collapse
    // still counts here. dieThatStays and dieAtRest pass that question on to the model.
    Object* first = gameObject().child(0);
    return first ? first->getComponent<DiceCells>() : nullptr;
}

namespace {

/// The cell's children as the save and the undo look at them, and the die components they go with.
std::vector<CellChild> childrenOf(const Object& cell, std::vector<DiceCells*>& dice) {
    std::vector<CellChild> out;
    for (Object* ch : cell.children()) {
        auto* d = ch->getComponent<DiceCells>();  // null while it is being destroyed
        // Null entries are kept so that both lists have the same length: the index the model
        // returns for one is used on the other.
        dice.push_back(d);
        out.push_back({d != nullptr, d && d->standsOnCell()});
    }
    return out;
}

}  // namespace

DiceCells* GridCells::dieThatStays() const {
    std::vector<DiceCells*> dice;
    // The leading :: reaches the free function in the model; without it the name would mean this
    // method. A negative index means no child qualifies.
    const int i = ::dieThatStays(occupied(), childrenOf(gameObject(), dice));
    return i < 0 ? nullptr : dice[size_t(i)];
}

DiceCells* GridCells::dieAtRest() const {
    std::vector<DiceCells*> dice;
    const int i = ::dieAtRest(occupied(), childrenOf(gameObject(), dice));
    return i < 0 ? nullptr : dice[size_t(i)];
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
    // State and overlap area change together here and in markFree. With its area off, an occupied
    // cell is not offered to dragged dice as a target.
    CheckTo_ChildFound = CheckToChildFound::childFound;
    setOverlapArea(false);
}

void GridCells::markFree() {
    CheckTo_ChildFound = CheckToChildFound::childNotFound;
    setOverlapArea(true);
}

// ---------------------------------------------------------------- neighbours

void GridCells::FindNeihbourForMe(int countNumberOfBlock, int numOfRows, int numOfCols) {
    // The indexes are known at once, but the links follow 1 s later. Until then collectGroup
    // leaves an empty list and extendGroup answers false.
    index_ = countNumberOfBlock;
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
    // Set after the eight links, as the searches take this flag as the sign that the wiring is
    // done.
    linksWired_ = true;
}

GridCells* GridCells::GetNeighbour(int childIndex) const {
    if (childIndex < 0) return nullptr;
    Object* board = gameObject().parent();
    // Uses the cell index as a child index, so the board's children have to be the cells in
    // row-major order, with nothing placed before or between them.
    Object* cell = board ? board->child(size_t(childIndex)) : nullptr;
    return cell ? cell->getComponent<GridCells>() : nullptr;
}

// Numbers 0 to 3 cover the four sides; the diagonal links have no number here, and any other value
// gives null.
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

BoardModel readBoard(const std::vector<GridCells*>& cells, int rows, int columns, std::vector<DiceCells*>* dice) {
    BoardModel b;
    b.rows = rows;
    b.columns = columns;
    b.die.assign(cells.size(), 0);
    b.occupied.assign(cells.size(), 0);
    if (dice) dice->assign(cells.size(), nullptr);
    for (size_t k = 0; k < cells.size(); ++k) {
        const GridCells* c = cells[k];
        if (!c) {
            // A missing cell is entered as kNoCell and as occupied, so it passes neither for an
            // empty cell nor for one with a die value.
            b.die[k] = kNoCell;
            b.occupied[k] = 1;
            continue;
        }
        // Occupancy and die are read separately and can disagree: during a collapse a cell is
        // already free while the old die is still its child.
        b.occupied[k] = c->occupied();
        if (DiceCells* d = c->dieOnCell()) {
            b.die[k] = d->DiceNumber;
            if (dice) (*dice)[k] = d;
        }
    }
    return b;
}

void GridCells::collectGroup(bool blast) {
    MergedDiceSaveInList.clear();
    // Until the links are wired (1 s after set-up) a search finds nothing, as a walk over empty links would.
    BoardHost* gm = gameManagerScript.get();
    if (!linksWired_ || !gm || index_ < 0) return;
    std::vector<DiceCells*> dice;
    const BoardModel board = gm->boardModel(&dice);
    // The snapshot may be smaller than this cell's index, and the search would then start outside
    // the board.
    if (index_ >= board.size()) return;
    // The dice list runs parallel to the board, so a cell index from the search leads straight to
    // its die; cells without one add nothing.
    for (int k : blast ? blastGroup(board, index_) : mergeGroup(board, index_))
        if (DiceCells* d = dice[size_t(k)]) MergedDiceSaveInList.push_back(d);
}

bool GridCells::CheckToDiceMerged() {
    // The list is rebuilt from the current board before it is judged, so nothing from an earlier
    // search counts. The answer is true when a collapse began.
    collectGroup(false);
    return CheckAndMoveToMergedCallDicePos();
}

// Runs one step of a search on top of the dice already listed. They are turned into cell indexes,
// the step appends to those, and the new indexes become dice again. A null die means the step
// starts from this cell.
template <class Step>
bool GridCells::extendGroup(DiceCells* die, Step step) {
    BoardHost* gm = gameManagerScript.get();
    GridCells* home = die ? cellOf(&die->gameObject()) : this;
    if (!linksWired_ || !gm || !home) return false;
    std::vector<DiceCells*> dice;
    const BoardModel board = gm->boardModel(&dice);
    std::vector<int> group;
    for (const auto& h : MergedDiceSaveInList)
        if (DiceCells* d = h.get())
            if (GridCells* c = cellOf(&d->gameObject())) group.push_back(c->index_);
    const size_t before = group.size();
    const bool answer = step(board, home->index_, group);
    // Entries before this mark came from the list itself: with 2 dice listed and 1 found, only
    // index 2 is added, so none is listed twice by this loop.
    for (size_t i = before; i < group.size(); ++i)
        if (DiceCells* d = dice[size_t(group[i])]) MergedDiceSaveInList.push_back(d);
    return answer;
}

void GridCells::CheckMerged(DiceCells* GridCellChild, GridCells* CheckMynighbour) {
    if (!GridCellChild || !CheckMynighbour) return;
    extendGroup(GridCellChild, [&](const BoardModel& b, int k, std::vector<int>& group) {
        mergeFromNeighbour(b, k, CheckMynighbour->index_, group);
        return true;
    });
}

bool GridCells::CheckNeighbourKaNeightbourMerged(DiceCells* GridCellDiceChild, GridCells* nighbourGridcell) {
    if (!GridCellDiceChild || !nighbourGridcell) return false;
    return extendGroup(GridCellDiceChild, [&](const BoardModel& b, int k, std::vector<int>& group) {
        return mergeWalkCell(b, b.inPlay(k), nighbourGridcell->index_, group);
    });
}

// ---------------------------------------------------------------- collapse

bool GridCells::CheckAndMoveToMergedCallDicePos() {
    bool collapsed = false;
    if (MergedDiceSaveInList.size() < size_t(kCollapseGroup)) {
        MergedDiceSaveInList.clear();
    } else {
        collapseStep_ = testStep_;
        // A chain rises: each step after the first plays the merge a little higher.
        if (auto* ui = uiControllerScr.get()) {
            if (collapseStep_ > 1) ui->DiceChainMergedSoundFun(collapseStep_);
            else ui->DiceMergedSoundFun();
        }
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
        if (auto* gm = gameManagerScript.get()) gm->countUpScore(points, collapseStep_, here);
        counterhcek = 0;
        NextDiceInitCallAfterMerged_DiceCell(value);
        collapsed = true;
    }
    invoke("LateToSopawnNewDiceToPlay", 0.3);
    return collapsed;
}

void GridCells::NextDiceInitCallAfterMerged_DiceCell(int Pr_DiceMergedNo) {
    // Started before AfterMergedNewDice is set, which works because the routine waits 0.13 s for
    // each listed die before it reads that handle.
    if (MergedDiceSaveInList.size() > 2) startRoutine(MoveMergedDiceToTopPos());
    BoardHost* gm = gameManagerScript.get();
    if (!gm) return;
    // The value passed on is that of the collapsed dice. Sixes still take this path, while a group
    // of sevens brings in the final die.
    if (Pr_DiceMergedNo <= 6) AfterMergedNewDice = gm->NextDiceInit_AfterMerged(Pr_DiceMergedNo, &gameObject());
    else if (Pr_DiceMergedNo == 7) AfterMergedNewDice = gm->initFinalDice(&gameObject());
}

engine::Routine GridCells::MoveMergedDiceToTopPos() {
    // The group is read anew at every step: it is this cell's list, and only this cell's own chain step
    // (which comes after this routine) replaces it.
    const int step = collapseStep_;  // started by the collapse itself, in its step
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
        collapseStep_ = step;
        startRoutine(AfterMerged_NewSpawnDiceCallMergedFun(nd));
    }
}

engine::Routine GridCells::AfterMerged_NewSpawnDiceCallMergedFun(Handle<Object> pr_TempDicTile) {
    const int step = collapseStep_;  // of the collapse that made the die
    co_await engine::Wait{0.2};
    // The new die may have been swept away meanwhile (a blast, another collapse): then there is nothing of it
    // to test, even while a collapse that took it still holds it on its cell.
    if (Object* nd = pr_TempDicTile.get())
        if (auto* d = nd->getComponent<DiceCells>(); d && d->standsOnCell()) {
            // A group the new die completes is the next step of the chain; the second die of a pair, tested
            // below, starts one of its own.
            GridCells* cell = cellOf(nd);
            cell->testStep_ = step + 1;
            cell->CheckToDiceMerged();
            cell->testStep_ = 1;
        }
    BoardHost* gm = gameManagerScript.get();
    if (!gm) co_return;
    auto& placed = gm->placedDice();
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
    BoardHost* gm = gameManagerScript.get();
    if (!gm) return;
    gm->requestPieceIfHolderEmpty();
}

// ---------------------------------------------------------------- final blast

bool GridCells::CheckToDiceMergedFinal() {
    // Gathers with the blast search and clears whatever it finds; there is no minimum group size
    // as in a collapse. The result is false in every case, so it tells the caller nothing.
    collectGroup(true);
    CheckAndDestoryAfterFinalMergedCollect();
    return false;
}

void GridCells::CheckMergedFinal(DiceCells* GridCellChild, GridCells* CheckMynighbour) {
    if (!CheckMynighbour) return;
    // Unlike CheckMerged, a null die is accepted here: extendGroup then starts from this cell.
    extendGroup(GridCellChild, [&](const BoardModel& b, int k, std::vector<int>& group) {
        blastFromNeighbour(b, k, CheckMynighbour->index_, group);
        return true;
    });
}

bool GridCells::CheckNeighbourKaNeightbourMergedFinal(DiceCells* /*GridCellDiceChild*/, GridCells* nighbourGridcell) {
    if (!nighbourGridcell) return false;
    // Null makes this cell the start, and the walk gets just the neighbour's index, so the die
    // argument has no influence.
    return extendGroup(nullptr, [&](const BoardModel& b, int, std::vector<int>& group) {
        return blastWalkCell(b, nighbourGridcell->index_, group);
    });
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
    if (auto* gm = gameManagerScript.get()) gm->countUpScore(10, 1, gameObject().position());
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
    // A die on another cell leaves that cell free. On this cell the value decides: a 5 marks it
    // occupied, a 7 frees it.
    if (c != this || MergedCallFunDice->DiceNumber == 7) c->markFree();
    else c->markOccupied();
}
