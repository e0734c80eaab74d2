// The board model's rules on board pictures, without a scene. Pictures are written top row first:
//   '.' free and empty, '1'-'8' a die on a cell marked occupied ('8' the final die),
//   'a'-'h' a die of value 1-8 on a cell marked free (a die a collapse has taken, still the cell's child),
//   'o' marked occupied with no die (its die has just been destroyed), '#' a cell whose object is gone.
#include "board/board_model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Starts from an empty model and writes only the cells whose character is not '.'. The row is
// flipped because a picture starts at the top while indexes start at the bottom left: on a 5 x 5
// board rows[1][3] lands at (5 - 1 - 1) * 5 + 3 = 18. The first row sets the column count, so a
// picture needs at least one row, and the others must be as long as the first.
BoardModel board(const std::vector<std::string>& rows) {
    const int n = int(rows.size());
    const int cols = int(rows[0].size());
    BoardModel b = BoardModel::empty(n, cols);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < cols; ++c) {
            const size_t k = size_t((n - 1 - i) * cols + c);
            const char ch = rows[size_t(i)][size_t(c)];
            if (ch >= '1' && ch <= '8') {
                b.die[k] = ch - '0';
                b.occupied[k] = 1;
            } else if (ch >= 'a' && ch <= 'h') {
                // Only the die is written, so the cell keeps the mark it got from the empty model;
                // 'b' gives 'b' - 'a' + 1 = 2.
                b.die[k] = ch - 'a' + 1;
            } else if (ch == 'o') {
                b.occupied[k] = 1;
            } else if (ch == '#') {
                // kNoCell in the die slot is what tells a gone cell from an 'o' cell, since both
                // carry the occupied mark.
                b.die[k] = kNoCell;
                b.occupied[k] = 1;
            }
        }
    return b;
}

using Cells = std::vector<std::pair<int, int>>;  // (row, column), row 0 at the bottom

// Keeps the order of the list, so comparing the result with a group checks the discovery order as
// well as the members.
std::vector<int> indexes(const BoardModel& b, const Cells& cells) {
    std::vector<int> out;
    for (auto [r, c] : cells) out.push_back(r * b.columns + c);
    return out;
}

// Used by the merge and the blast tables. The row counts from the bottom although the picture is
// written from the top: in a five-line picture row 2 is the middle string and row 1 the fourth.
struct GroupCase {
    const char* what;
    std::vector<std::string> board;
    int row, col;  // the die the search starts from
    Cells group;   // in discovery order
};

TEST(BoardModel, MergeGroupInDiscoveryOrder) {
    // The order expected here comes from taking the start die first, then its left, right, upper
    // and lower neighbours in turn, each followed by the straight runs that go on from it. In the
    // square, (1,2) finds (1,3) on its right, whose upward run adds (2,3); only then does the
    // start's own upper neighbour (2,2) join.
    const GroupCase cases[] = {
        {"empty cell", {".....", ".....", ".....", ".....", "....."}, 2, 2, {}},
        {"no equal neighbour", {".....", ".....", ".121.", ".....", "....."}, 2, 2, {}},
        {"a pair is a group of two, too small to collapse", {".....", ".....", "..33.", ".....", "....."}, 2, 2,
         {{2, 2}, {2, 3}}},
        {"middle of three: the landed die first, then left before right", {".....", ".....", ".222.", ".....", "....."},
         2, 2, {{2, 2}, {2, 1}, {2, 3}}},
        {"end of three: the run starts next to the neighbour", {".....", ".....", ".222.", ".....", "....."}, 2, 3,
         {{2, 3}, {2, 2}, {2, 1}}},
        {"an L through the neighbour", {".....", "...4.", "..44.", ".....", "....."}, 2, 2, {{2, 2}, {2, 3}, {3, 3}}},
        {"no second bend", {".....", "...44", "..44.", ".....", "....."}, 2, 2, {{2, 2}, {2, 3}, {3, 3}}},
        {"a square: a run stops at a die already in the group", {".....", ".....", "..22.", "..22.", "....."}, 1, 2,
         {{1, 2}, {1, 3}, {2, 3}, {2, 2}}},
        {"row runs on both sides, then the column", {"..5..", "..5..", "55555", ".....", "....."}, 2, 2,
         {{2, 2}, {2, 1}, {2, 0}, {2, 3}, {2, 4}, {3, 2}, {4, 2}}},
        {"a run stops at a gap", {".....", ".....", "66.66", ".....", "....."}, 2, 1, {{2, 1}, {2, 0}}},
        {"a die a collapse has taken does not join", {".....", ".....", ".b22.", ".....", "....."}, 2, 3,
         {{2, 3}, {2, 2}}},
        {"a cell marked occupied without a die stops a run", {".....", ".....", "o222.", ".....", "....."}, 2, 3,
         {{2, 3}, {2, 2}, {2, 1}}},
        {"a cell whose object is gone is the edge", {".....", ".....", "3#33.", ".....", "....."}, 2, 3,
         {{2, 3}, {2, 2}}},
        {"a search from a freed cell finds nothing", {".....", ".....", ".2b2.", ".....", "....."}, 2, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BoardModel b = board(c.board);
        EXPECT_EQ(mergeGroup(b, c.row * b.columns + c.col), indexes(b, c.group));
    }
}

TEST(BoardModel, MergeWalksStopAfterSixCells) {
    // A 1 x 9 row of equal dice: from the left end the run beyond the neighbour takes six more, no further.
    const BoardModel b = board({"111111111"});
    // Eight cells come back: the start 0, its neighbour 1 and the six steps 2 to 7. Cell 8 holds
    // an equal die too but lies one step too far.
    EXPECT_EQ(mergeGroup(b, 0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(BoardModel, BlastTakesThreeRowsAndThreeColumnsInDiscoveryOrder) {
    const BoardModel b = board({"11111", "11111", "11811", "11111", "11111"});
    // Three full rows and three full columns cover 21 of the 25 cells, all but the four corners.
    // The 8 itself comes second, not first as in a merge group, because it is reached along the
    // row of its left neighbour (2,1).
    EXPECT_EQ(blastGroup(b, 2 * 5 + 2),
              indexes(b, {{2, 1}, {2, 2}, {2, 0}, {2, 3}, {2, 4}, {3, 1}, {4, 1}, {1, 1}, {0, 1}, {3, 3}, {4, 3},
                          {1, 3}, {0, 3}, {3, 2}, {3, 0}, {3, 4}, {4, 2}, {1, 2}, {0, 2}, {1, 0}, {1, 4}}));
}

TEST(BoardModel, BlastCases) {
    // In the first case all four neighbours of the 8 are empty, yet their lines still run: (2,4)
    // is taken beyond the gap at (2,3). The 3s at (4,0) and (0,4) lie on none of those lines.
    const GroupCase cases[] = {
        {"gaps do not stop the lines; corners stay", {"3....", ".....", "..8.3", ".....", "....3"}, 2, 2,
         {{2, 2}, {2, 4}}},
        {"a neighbour's collapsing die goes too, one further along does not", {".....", ".....", "c8.d.", ".....", "....."},
         2, 1, {{2, 0}, {2, 1}}},
        {"a cell whose object is gone ends a line", {".....", ".....", "8.#2.", ".....", "....."}, 2, 0, {{2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BoardModel b = board(c.board);
        EXPECT_EQ(blastGroup(b, c.row * b.columns + c.col), indexes(b, c.group));
    }
}

TEST(BoardModel, HighestDieAndNearlyFull) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int highest;
        bool nearlyFull;
    };
    // The limit lies between three and four unmarked cells. In the last case three free cells and
    // the gone one make four, so the board is not nearly full even though the picture builder
    // marks a gone cell as occupied.
    const Case cases[] = {
        {"empty", {"...", "...", "..."}, 0, false},
        {"a collapsing die counts for the highest, not for the marks", {"...", ".f.", "2.."}, 6, false},
        {"three cells not marked: nearly full", {"123", "o1.", "a.1"}, 3, true},
        {"four cells not marked", {"123", "...", "o1."}, 3, false},
        {"a gone cell counts as not marked", {"123", "#..", "11."}, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BoardModel b = board(c.board);
        EXPECT_EQ(highestDie(b), c.highest);
        EXPECT_EQ(nearlyFull(b), c.nearlyFull);
    }
}

/// A fit-test picture: 'X' occupied with a die, 'o' marked occupied without a die (a die still leaving), '.'
/// free.
BoardModel snapshot(std::vector<std::string> rows) {
    // The rows are a copy, so rewriting them leaves the case table as it was. Each X becomes a die
    // of value 1, which leaves the cases to differ only in where dice and marks are.
    for (auto& r : rows)
        for (auto& ch : r)
            if (ch == 'X') ch = '1';
    return board(rows);
}

TEST(FitTest, Cases) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        bool singleEnds;
        bool pairEnds;
    };
    // A pair needs two free cells that share a side, in a row or in a column, while a single needs
    // just one. The last case shows that a single goes by the missing die and not by the occupied
    // mark.
    const Case cases[] = {
        {"empty board", {".....", ".....", ".....", ".....", "....."}, false, false},
        {"one free cell: a single fits, a pair does not",
         {"XXXXX", "XXXXX", "XX.XX", "XXXXX", "XXXXX"}, false, true},
        {"isolated free cells end the game for a pair", {"X.X.X", "XXXXX", ".XXX.", "XX.XX", ".XXXX"}, false, true},
        {"two free cells at the right edge of a row are a couple",
         {"XXXXX", "XXX..", "XXXXX", "XXXXX", "XXXXX"}, false, false},
        {"two free cells in a column are a couple", {"XXXXX", "XXXX.", "XXXX.", "XXXXX", "XXXXX"}, false, false},
        {"free cells touching only diagonally do not count",
         {"XXXXX", "XX.XX", "X.XXX", "XXXXX", "XXXXX"}, false, true},
        {"full board", {"XXXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX"}, true, true},
        {"marked occupied but the die already gone: a single still fits",
         {"XXXXX", "XXXXX", "XXoXX", "XXXXX", "XXXXX"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cells = snapshot(c.board);
        // The second argument is the number of dice in the piece; true means that no place is left
        // for it.
        EXPECT_EQ(pieceFitsNowhere(cells, 1), c.singleEnds);
        EXPECT_EQ(pieceFitsNowhere(cells, 2), c.pairEnds);
        // Checked on every board of the table, the full one included.
        EXPECT_FALSE(pieceFitsNowhere(cells, 0)) << "a piece without dice never ends the game";
    }
}

TEST(BoardModel, TheDieOnACellForTheSaveAndForTheUndo) {
    // The first flag says whether the child is a die, the second whether that die is staying.
    const CellChild standing{true, true}, leaving{true, false}, notADie{false, false};
    struct Case {
        const char* what;
        bool occupied;
        std::vector<CellChild> children;
        // Both are positions in the list of children, not die values: 0 means the first child and
        // -1 means none.
        int stays, atRest;
    };
    // Children are listed oldest first. The save looks at the newest die and gives up if that one
    // is leaving, even with a standing die before it. The undo is stricter: a second child of
    // either kind, die or not, leaves nothing at rest.
    const Case cases[] = {
        {"one standing die", true, {standing}, 0, 0},
        {"a cell marked free", false, {standing}, -1, -1},
        {"no child", true, {}, -1, -1},
        {"its die flies off", true, {leaving}, -1, -1},
        {"a collapse lands here: the merged die stays, nothing is at rest", true, {leaving, standing}, 1, -1},
        {"the newest die is leaving: nothing stays", true, {standing, leaving}, -1, -1},
        {"a child that is no die is passed over by the save", true, {standing, notADie}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dieThatStays(c.occupied, c.children), c.stays);
        EXPECT_EQ(dieAtRest(c.occupied, c.children), c.atRest);
    }
}

TEST(BoardModel, NeighboursStopAtTheEdges) {
    // Two rows of three: cells 0 to 2 at the bottom, 3 to 5 above them. Directions are 0 left, 1
    // right, 2 up and 3 down. Cell 2 must not get 3 as its right neighbour, although 3 is a valid
    // index, and 4 is no direction, so it gives -1.
    const BoardModel b = BoardModel::empty(2, 3);
    EXPECT_EQ(b.neighbour(2, 1), -1) << "the last cell of a row has no right neighbour";
    EXPECT_EQ(b.neighbour(3, 0), -1);
    EXPECT_EQ(b.neighbour(1, 2), 4);
    EXPECT_EQ(b.neighbour(4, 3), 1);
    EXPECT_EQ(b.neighbour(4, 2), -1);
    EXPECT_EQ(b.neighbour(0, 4), -1);
}

TEST(BoardModel, OnlyCellsNotMarkedAreFree) {
    // One row, so the index equals the position in the string. Indexes just outside it, -1 and 5,
    // must answer "not free" instead of reading past the cells.
    const BoardModel b = board({".ao#3"});
    EXPECT_TRUE(b.isFree(0));
    EXPECT_TRUE(b.isFree(1)) << "a freed cell is free to the rules while its collapsing die is still there";
    EXPECT_FALSE(b.isFree(2));
    EXPECT_FALSE(b.isFree(3)) << "a cell whose object is gone";
    EXPECT_FALSE(b.isFree(4));
    EXPECT_FALSE(b.isFree(-1));
    EXPECT_FALSE(b.isFree(5));
}

}  // namespace
