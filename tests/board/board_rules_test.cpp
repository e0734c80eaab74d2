/*
 * Checks the arithmetic that turns a cell number into the numbers of its eight neighbours, with -1
 * for a side that leaves the board. Cells count row by row from the bottom left, so up adds a
 * row's length and right adds one. A table of worked cells pins down which field holds which
 * neighbour, and a sweep over the three board sizes then checks the counts and distances for each
 * cell.
 */
#include "board/board_rules.h"

#include <gtest/gtest.h>

namespace {

struct Worked {
    int k;
    NeighbourIndexes want;
};

TEST(NeighbourIndexes, WorkedValuesOnTheSevenBoard) {
    // left, right, up, bottom, topRight, topLeft, botRight, botLeft
    const Worked cases[] = {
        {0, {-1, 1, 7, -1, 8, -1, -1, -1}},
        {6, {5, -1, 13, -1, -1, 12, -1, -1}},
        {24, {23, 25, 31, 17, 32, 30, 18, 16}},
        {42, {-1, 43, -1, 35, -1, -1, 36, -1}},
        {48, {47, -1, -1, 41, -1, -1, -1, 40}},
    };
    for (const auto& c : cases) {
        const NeighbourIndexes n = neighbourIndexes(c.k, 7, 7);
        SCOPED_TRACE("cell " + std::to_string(c.k));
        EXPECT_EQ(n.left, c.want.left);
        EXPECT_EQ(n.right, c.want.right);
        EXPECT_EQ(n.up, c.want.up);
        EXPECT_EQ(n.bottom, c.want.bottom);
        EXPECT_EQ(n.topRight, c.want.topRight);
        EXPECT_EQ(n.topLeft, c.want.topLeft);
        EXPECT_EQ(n.botRight, c.want.botRight);
        EXPECT_EQ(n.botLeft, c.want.botLeft);
    }
}

TEST(NeighbourIndexes, LastCellOfARowHasNoRightNeighbourThoughTheIndexExists) {
    // 6 + 1 = 7 is on the board but starts the next row, so a test against the board's size alone
    // would link the two ends.
    EXPECT_EQ(neighbourIndexes(6, 7, 7).right, -1);
    EXPECT_EQ(neighbourIndexes(7, 7, 7).left, -1);
    EXPECT_EQ(neighbourIndexes(5, 6, 6).right, -1);
    EXPECT_EQ(neighbourIndexes(4, 5, 5).right, -1);
}

TEST(NeighbourIndexes, CornersEdgesAndInnerCellsOnEveryBoard) {
    for (int size : {5, 6, 7}) {
        for (int k = 0; k < size * size; ++k) {
            const NeighbourIndexes n = neighbourIndexes(k, size, size);
            const int row = k / size, col = k % size;
            const bool rowEdge = row == 0 || row == size - 1, colEdge = col == 0 || col == size - 1;
            const int orth = (n.left >= 0) + (n.right >= 0) + (n.up >= 0) + (n.bottom >= 0);
            const int diag = (n.topRight >= 0) + (n.topLeft >= 0) + (n.botRight >= 0) + (n.botLeft >= 0);
            SCOPED_TRACE("size " + std::to_string(size) + " cell " + std::to_string(k));
            if (rowEdge && colEdge) {
                EXPECT_EQ(orth, 2);
                EXPECT_EQ(diag, 1);
            } else if (rowEdge || colEdge) {
                EXPECT_EQ(orth, 3);
                EXPECT_EQ(diag, 2);
            } else {
                EXPECT_EQ(orth, 4);
                EXPECT_EQ(diag, 4);
            }
            // Every index produced lies on the board and is a true geometric neighbour.
            for (int idx : {n.left, n.right, n.up, n.bottom, n.topRight, n.topLeft, n.botRight, n.botLeft}) {
                if (idx < 0) continue;
                ASSERT_LT(idx, size * size);
                // Catches links that wrap round a row: from cell 6 to cell 7 the row differs by 1
                // but the column by 6.
                EXPECT_LE(std::abs(idx / size - row), 1);
                EXPECT_LE(std::abs(idx % size - col), 1);
            }
        }
    }
}

}  // namespace
