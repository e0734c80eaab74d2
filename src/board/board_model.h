#pragma once
// The board as the rules see it: plain values by cell index, and the rules as plain functions over them. No
// scene, no time. The cell, the controller and the bot read the board into a BoardModel and ask these
// functions for every decision; the components only time and animate what they decided.
//
// Cell k is row * columns + column, row 0 at the bottom; "top" is k + columns (see board_rules.h).
//
// Per cell the model keeps the two things the rules look at, because during a collapse they disagree:
//  - `die`: the value of the die that is the cell's FIRST child, whatever it is doing. A collapse's landing
//    cell keeps its leaving die first (beside the merged die) until that die flies off; a cell freed by a
//    collapse keeps its collapsing die as a child for a few tenths of a second. 0: no die. kNoCell: the cell
//    object itself is gone; every rule treats it as the edge of the board.
//  - `occupied`: the cell's mark (childFound). A cell can be marked occupied while its die has already gone
//    (undo and the blast mark and destroy in one step, the destruction lands at the end of the frame), and
//    marked free while its collapsing die is still there.
// Die values are 1 to 7, and 8 for the final die.
#include <cstddef>
#include <vector>

/// `BoardModel::die` of a cell whose object is gone.
inline constexpr int kNoCell = -1;
/// A merge group collapses from this many dice on.
inline constexpr int kCollapseGroup = 3;

struct BoardModel {
    int rows = 0;
    int columns = 0;
    std::vector<int> die;        ///< per cell: value of the first child's die, 0 none, kNoCell no cell
    std::vector<char> occupied;  ///< per cell: marked occupied

    /// An empty rows x columns board (every cell free, no die).
    static BoardModel empty(int rows, int columns);
    int size() const { return int(die.size()); }
    /// The orthogonal neighbour of cell k: 0 left, 1 right, 2 top, 3 bottom; -1 past the edge.
    int neighbour(int k, int dir) const;
    /// The die a merge search sees on cell k: marked occupied and holding a die, else 0.
    int inPlay(int k) const;
    /// Cell k is on the board and not marked occupied: a die may be dropped there as far as the rules go.
    bool isFree(int k) const { return k >= 0 && k < size() && !occupied[std::size_t(k)]; }
};

/// The merge group of the die on cell k, as cell indexes in discovery order, without repeats.
///
/// For each orthogonal neighbour in the order left, right, top, bottom that holds a die of the same value:
/// the landed die (once), that neighbour, then the straight runs of equal dice that start next to the
/// neighbour, in the same four directions. A run stops at a cell not in play, another value, a die already
/// in the group, or after six cells (enough to cross a 7 x 7 board); a die that joins only through a bend
/// after the neighbour is not part of the group. Empty when k is not in play or has no equal neighbour.
///
/// The order matters: the collapse sends the dice off one by one in it, and the landed die comes first.
std::vector<int> mergeGroup(const BoardModel& b, int k);

/// What the final die on cell k takes with it, as cell indexes in discovery order, without repeats.
///
/// For each orthogonal neighbour, left, right, top, bottom: that neighbour's die if it holds one (even one that
/// is collapsing), the final die itself, then every die in play on the straight lines of up to six cells
/// beyond that neighbour in all four directions. Gaps do not stop the lines: the blast clears three rows and
/// three columns, the final die's and its neighbours'.
std::vector<int> blastGroup(const BoardModel& b, int k);

// --- the steps the two searches are made of ---
// mergeGroup and blastGroup are these steps run from each orthogonal neighbour in turn; they are public so that
// the cell's operations of the same steps ask the same rule. Each appends to `group` (cell indexes).

/// The merge search from the landed die on cell k through its neighbour n: when n holds a die in play of k's
/// value, k (once), n (once) and the straight runs of equal dice that start next to n.
void mergeFromNeighbour(const BoardModel& b, int k, int n, std::vector<int>& group);
/// One cell of a straight merge walk: appends c and answers true when c holds a die in play of value v that is
/// not yet in the group; false (the walk ends) otherwise.
bool mergeWalkCell(const BoardModel& b, int v, int c, std::vector<int>& group);
/// The blast collection from the final die on cell k through its neighbour n: n's die if it has one, the final
/// die, then the dice in play on the four straight lines of up to six cells beyond n.
void blastFromNeighbour(const BoardModel& b, int k, int n, std::vector<int>& group);
/// One cell of a blast line: appends c's die when it is in play and not yet listed. True for every cell on the
/// board (a gap does not stop the line).
bool blastWalkCell(const BoardModel& b, int c, std::vector<int>& group);

/// The highest die on the board (first children, in play or not): what the next-piece tables go by.
int highestDie(const BoardModel& b);

/// Nearly full: three or fewer cells are not marked occupied (a cell whose object is gone counts as not
/// marked). The next piece is then a single die.
bool nearlyFull(const BoardModel& b);

/// True when a piece of `diceCount` dice fits nowhere. A single die needs one cell that is not both marked
/// occupied and holding a die; a pair needs two free cells side by side or one above the other, in either
/// orientation, since the player can turn it. A piece without dice never ends the game.
bool pieceFitsNowhere(const BoardModel& b, int diceCount);

// --- the die on a cell, for the save and the undo ---
//
// A die "stands on its cell" when it is a cell's child and stays there: no collapse has taken it, it is not
// flying off and not being destroyed (DiceCells::standsOnCell). The save and the undo ask two different
// questions of a cell's children with it, and the difference is deliberate:
//  - the save wants the die that will still be there once what is under way has finished: during a collapse
//    the merged die (the cell's newest child) is saved, the board saved is the one after the collapse;
//  - the undo takes a die back only while it rests unchanged: alone on its cell, so never in the middle of a
//    collapse there.
// Both want the cell marked occupied.

/// One child of a cell: whether it is a die (a component still alive) and whether it stands on the cell.
struct CellChild {
    bool isDie = false;
    bool stands = false;
};

/// Index among `children` of the die the save writes, or -1: the newest die child, if it stands.
int dieThatStays(bool occupied, const std::vector<CellChild>& children);

/// Index among `children` of the die an undo may take back, or -1: the only child, if it is a standing die.
int dieAtRest(bool occupied, const std::vector<CellChild>& children);
