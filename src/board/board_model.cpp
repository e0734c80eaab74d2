/*
 * Answers the board's rule questions from a BoardModel alone: which dice merge, which a blast
 * takes, whether a piece still fits, and which child die counts for a save or an undo. Both
 * searches start at one cell, step to each neighbour and walk straight lines from there, appending
 * to one shared group whose order is part of the result. Nothing here changes the board, so
 * callers apply the answer themselves.
 */
#include "board/board_model.h"

#include <algorithm>

#include "board/board_rules.h"

namespace {

// A straight walk from a neighbour visits at most six further cells: enough to cross a 7 x 7 board.
constexpr int kMaxWalk = 6;

/// A cell that exists on the board (not past the edge, not a cell whose object is gone).
bool onBoard(const BoardModel& b, int k) { return k >= 0 && k < b.size() && b.die[size_t(k)] != kNoCell; }

bool contains(const std::vector<int>& group, int k) { return std::find(group.begin(), group.end(), k) != group.end(); }

void addOnce(std::vector<int>& group, int k) {
    if (!contains(group, k)) group.push_back(k);
}

}  // namespace

BoardModel BoardModel::empty(int rows, int columns) {
    BoardModel b;
    b.rows = rows;
    b.columns = columns;
    const size_t n = rows > 0 && columns > 0 ? size_t(rows * columns) : 0;
    b.die.assign(n, 0);
    b.occupied.assign(n, 0);
    return b;
}

// The result may be -1, also for an unknown direction. Walks pass it straight on, since onBoard,
// inPlay, isFree and this method all accept it.
int BoardModel::neighbour(int k, int dir) const {
    if (k < 0 || k >= size()) return -1;
    const NeighbourIndexes n = neighbourIndexes(k, rows, columns);
    int to = -1;
    switch (dir) {
        case 0: to = n.left; break;
        case 1: to = n.right; break;
        case 2: to = n.up; break;
        case 3: to = n.bottom; break;
        default: break;
    }
    return to < size() ? to : -1;
}

// Clamping at 0 turns kNoCell into "no die", so callers need only compare with 0.
int BoardModel::inPlay(int k) const {
    if (k < 0 || k >= size() || !occupied[size_t(k)]) return 0;
    return std::max(0, die[size_t(k)]);
}

// Without the v == 0 test, empty cells would match each other, as inPlay gives 0 for them.
bool mergeWalkCell(const BoardModel& b, int v, int c, std::vector<int>& group) {
    if (!onBoard(b, c) || v == 0 || b.inPlay(c) != v || contains(group, c)) return false;
    group.push_back(c);
    return true;
}

void mergeFromNeighbour(const BoardModel& b, int k, int n, std::vector<int>& group) {
    const int v = b.inPlay(k);
    if (v == 0 || !onBoard(b, n) || b.inPlay(n) != v) return;
    addOnce(group, k);
    addOnce(group, n);
    for (int d = 0; d < 4; ++d) {
        int c = b.neighbour(n, d);
        for (int step = 0; step < kMaxWalk && mergeWalkCell(b, v, c, group); ++step) c = b.neighbour(c, d);
    }
}

// On a 3 x 3 board with equal dice on 0, 1, 4 and 5, starting at 0 gives {0, 1, 4}: 4 is straight
// above neighbour 1, but 5 needs a second bend.
std::vector<int> mergeGroup(const BoardModel& b, int k) {
    std::vector<int> group;
    if (b.inPlay(k) == 0) return group;
    for (int dir = 0; dir < 4; ++dir) mergeFromNeighbour(b, k, b.neighbour(k, dir), group);
    return group;
}

bool blastWalkCell(const BoardModel& b, int c, std::vector<int>& group) {
    if (!onBoard(b, c)) return false;
    if (b.inPlay(c) > 0) addOnce(group, c);
    return true;
}

void blastFromNeighbour(const BoardModel& b, int k, int n, std::vector<int>& group) {
    if (k < 0 || k >= b.size() || !onBoard(b, n)) return;
    // Reads die rather than inPlay, so a die whose cell is already marked free is still taken; the
    // lines below take only dice in play.
    if (b.die[size_t(n)] > 0) addOnce(group, n);
    if (b.die[size_t(k)] > 0) addOnce(group, k);
    for (int d = 0; d < 4; ++d) {
        int c = b.neighbour(n, d);
        for (int step = 0; step < kMaxWalk && blastWalkCell(b, c, group); ++step) c = b.neighbour(c, d);
    }
}

std::vector<int> blastGroup(const BoardModel& b, int k) {
    std::vector<int> group;
    if (k < 0 || k >= b.size()) return group;
    for (int dir = 0; dir < 4; ++dir) blastFromNeighbour(b, k, b.neighbour(k, dir), group);
    return group;
}

int highestDie(const BoardModel& b) {
    int best = 0;
    for (int v : b.die) best = std::max(best, v);
    return best;
}

bool nearlyFull(const BoardModel& b) {
    int marked = 0;
    for (int k = 0; k < b.size(); ++k) marked += onBoard(b, k) && b.occupied[size_t(k)];
    // On 25 cells this is true from 22 marked; a board of three cells or fewer always passes.
    return marked >= b.size() - 3;
}

bool pieceFitsNowhere(const BoardModel& b, int diceCount) {
    if (diceCount <= 0) return false;
    if (diceCount == 1) {
        for (int k = 0; k < b.size(); ++k)
            if (!b.occupied[size_t(k)] || b.die[size_t(k)] == 0) return false;
        return true;
    }
    // Looking right and up from every free cell meets every horizontal and every vertical couple once.
    for (int k = 0; k < b.size(); ++k)
        if (b.isFree(k) && (b.isFree(b.neighbour(k, 1)) || b.isFree(b.neighbour(k, 2)))) return false;
    return true;
}

int dieThatStays(bool occupied, const std::vector<CellChild>& children) {
    if (!occupied) return -1;
    // Counting down finds the newest die first. With a leaving die at 0 and a standing merged die
    // at 1 this returns 1, while dieAtRest returns -1.
    for (size_t i = children.size(); i-- > 0;)
        if (children[i].isDie) return children[i].stands ? int(i) : -1;
    return -1;
}

int dieAtRest(bool occupied, const std::vector<CellChild>& children) {
    if (!occupied || children.size() != 1) return -1;
    return children[0].isDie && children[0].stands ? 0 : -1;
}
