#pragma once
// One board cell: whether it holds a die, the sorting order its die gets, its neighbour links, and the timing
// of a merge started here (collapse, chain, final blast). Which dice merge and what a blast takes is decided
// by the board model (board_model.h) on the board read from the scene; the cell moves and times the dice.
//
// Invariants kept together with the piece, the dice and the controller:
//  - an occupied cell (childFound) has its die as FIRST child object, its overlap area off, its highlight hidden;
//  - a free cell (childNotFound) has its overlap area on;
//  - during a collapse a cell may be marked free while its collapsing die is still its child for a few tenths of
//    a second; dragged dice ignore any cell that has a child, so nothing can land there meanwhile.
// The cell's own sprite is its highlight; cell backgrounds are drawn by other objects, because any child of a
// cell counts as a die standing on it.
#include <cstdint>
#include <vector>

#include "board/board_model.h"
#include "engine/component.h"
#include "engine/math.h"

class BoardHost;
class DiceCells;
class SoundEffects;
namespace engine {
class Object;
class Collider;
class SpriteRenderer;
}  // namespace engine

enum class CheckToChildFound : int32_t { childNotFound = 0, childFound = 1 };

class GridCells : public engine::Component {
    ENGINE_COMPONENT(GridCells)
public:
    static void bindMethods(engine::MethodTable& t);

    GridCells();

    engine::Handle<GridCells> LeftNeighbour;    ///< index - 1 in the same row (neighbour 0)
    engine::Handle<GridCells> RightNeighbour;   ///< index + 1 in the same row (neighbour 1)
    engine::Handle<GridCells> TopNeighbour;     ///< index + columns (neighbour 2)
    engine::Handle<GridCells> BottomNeighbour;  ///< index - columns (neighbour 3)
    engine::Handle<BoardHost> gameManagerScript;  ///< the game controller; set by the scene for every cell
    engine::Handle<engine::Object> AfterMergedNewDice;  ///< die made by this cell's latest collapse
    engine::Handle<SoundEffects> uiControllerScr;      ///< the screen controller, found when first enabled
    int childSortignID = 0;  ///< sorting order of a die placed here; scene data
    CheckToChildFound CheckTo_ChildFound = CheckToChildFound::childNotFound;
    /// The group of this cell's latest merge search, in discovery order, without repeats.
    std::vector<engine::Handle<DiceCells>> MergedDiceSaveInList;
    int left;
    int right;
    int up;
    int bottom;
    int topRight;
    int topLeft;
    int botRight;
    int botLeft;
    engine::Handle<GridCells> bottomLeftNeighbour;
    engine::Handle<GridCells> bottomRightNeighbour;
    engine::Handle<GridCells> upLeft_Neighbour;
    engine::Handle<GridCells> upRight_Neighbour;
    int counterhcek = 0;  ///< second-die checks started from this cell's chain steps; informational only

    void start() override;

    // --- neighbours ---
    /// Records this cell's neighbour indexes and wires the links 1 s later (until then a search finds nothing).
    void FindNeihbourForMe(int countNumberOfBlock, int numOfRows, int numOfCols);
    void SetNighbour_ObjectValue();
    /// The cell at that position of this cell's board, or none.
    GridCells* GetNeighbour(int childIndex) const;
    /// 0 left, 1 right, 2 top, 3 bottom; anything else, or a link whose object is gone, gives none.
    GridCells* GetNegihbourCell(int neighbourNo) const;

    // --- merge search and collapse ---
    bool CheckToDiceMerged();
    /// The search step from one orthogonal neighbour, adding to MergedDiceSaveInList (mergeFromNeighbour).
    /// The cell's own search asks the model for the whole group at once; these steps answer the same rule.
    void CheckMerged(DiceCells* GridCellChild, GridCells* CheckMynighbour);
    /// One cell of a straight walk: true when the cell's die joined the group (mergeWalkCell).
    bool CheckNeighbourKaNeightbourMerged(DiceCells* GridCellDiceChild, GridCells* nighbourGridcell);
    bool CheckAndMoveToMergedCallDicePos();
    void NextDiceInitCallAfterMerged_DiceCell(int Pr_DiceMergedNo);
    engine::Routine MoveMergedDiceToTopPos();
    engine::Routine AfterMerged_NewSpawnDiceCallMergedFun(engine::Handle<engine::Object> pr_TempDicTile);
    void LateToSopawnNewDiceToPlay();

    // --- final blast ---
    bool CheckToDiceMergedFinal();
    /// The blast collection from one orthogonal neighbour (blastFromNeighbour).
    void CheckMergedFinal(DiceCells* GridCellChild, GridCells* CheckMynighbour);
    /// One cell of a blast line: true for every existing cell (blastWalkCell).
    bool CheckNeighbourKaNeightbourMergedFinal(DiceCells* GridCellDiceChild, GridCells* nighbourGridcell);
    bool CheckAndDestoryAfterFinalMergedCollect();

    // --- operations offered to animation events; no game code calls them ---
    bool CheckDiceMergedNumberIsSame(DiceCells* FirstCell, DiceCells* SecondCell) const;
    void InvokeToMergedSecondDice();
    void SetMergedCallDice_ParentValue(DiceCells* MergedCallFunDice);

    // --- helpers shared with the piece, the dice and the controller ---
    /// The cell's first child's die component, or null: the die the merge search and the blast read, whatever
    /// it is doing (BoardModel::die).
    DiceCells* dieOnCell() const;
    /// The die a save writes for this cell, or null (dieThatStays in board/board_model.h).
    DiceCells* dieThatStays() const;
    /// The die an undo may take back from this cell, or null (dieAtRest in board/board_model.h).
    DiceCells* dieAtRest() const;
    /// Switches the cell's overlap area (what dragged dice detect) on or off.
    void setOverlapArea(bool on);
    /// Shows or hides the cell's highlight (the cell's own sprite).
    void setHighlight(bool on);
    bool highlightShown() const;
    bool occupied() const { return CheckTo_ChildFound == CheckToChildFound::childFound; }
    /// Marks the cell occupied (area off) or free (area on), the two states of the invariants above.
    void markOccupied();
    void markFree();

private:
    /// Fills MergedDiceSaveInList with the dice of this cell's merge group (or, for `blast`, of what the final
    /// die here takes), as the board model decides on the board as it is now.
    void collectGroup(bool blast);
    /// Runs one step of the model's searches on the group collected so far (as cell indexes) and appends the
    /// dice the step added. `step` gets the board, the die's cell and the group.
    template <class Step>
    bool extendGroup(DiceCells* die, Step step);
    int index_ = -1;           ///< position in the board's cell list, from FindNeihbourForMe
    bool linksWired_ = false;  ///< SetNighbour_ObjectValue has run
    /// Chain steps: a collapse found by a drop's test is step 1; one found by re-testing the die the collapse
    /// of step n made is step n + 1. `testStep_` is what a collapse found by the test under way would be,
    /// `collapseStep_` the step of this cell's latest collapse, handed on to its re-test.
    int testStep_ = 1;
    int collapseStep_ = 1;
};

/// The board as the rules see it, read from a board's cells in row-major order (null: a cell whose object is
/// gone). `dice`, when given, gets the die each entry was read from, null where there is none.
BoardModel readBoard(const std::vector<GridCells*>& cells, int rows, int columns, std::vector<DiceCells*>* dice);

/// The cell component of a die's parent object, or null when the die stands on no cell.
GridCells* cellOf(const engine::Object* die);
