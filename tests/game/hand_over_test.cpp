// The hand-over of a drop when the final blast has swept dropped dice away before their merge test: what can
// still be tested is tested, and a next piece always comes, 0.3 s after the hand-over as after any test.
#include <gtest/gtest.h>

#include "board/board_fixture.h"

using boardtest::BoardFixture;

namespace {

constexpr int kHandOverFrames = 18;  // 0.3 s from the drop to the hand-over
constexpr int kSpinFrames = 111;     // from the start of the final die's spin to its blast

struct Cell {
    int row, col;
};

struct SweptCase {
    const char* what;
    std::vector<int> piece;
    Cell at;                      // where the piece's first die lands (a pair's second die lands to its right)
    std::vector<Cell> swept;      // dropped dice the blast removes before the hand-over
    int mergesAtHandOver;         // collapses started by the hand-over's tests
    std::vector<std::string> after;
    int score;
};

void PrintTo(const SweptCase& c, std::ostream* os) { *os << c.what; }

class SweptByTheBlast : public ::testing::TestWithParam<SweptCase> {};

// A final die on (3,3) of the 7 x 7 board blasts rows 2-4 and columns 2-4. The piece is released eight frames
// before the blast, so the blast comes between the drop and its hand-over.
TEST_P(SweptByTheBlast, WhatStillStandsIsTestedAndANextPieceComes) {
    const SweptCase& c = GetParam();
    BoardFixture f(1);
    f.placeBoard({".......", ".......", ".......", "..7.7..", ".......", ".....2.", "......2"});
    f.settle();
    f.replacePiece({7});
    ASSERT_TRUE(f.dropAt(3, 3));
    RotationScript* spin = nullptr;
    ASSERT_GT(f.framesUntil([&] {
        engine::Object& landing = f.cellObject(3, 3);
        for (auto* ch : landing.children())
            if (auto* s = ch->getComponent<RotationScript>()) spin = s;
        return spin && spin->ImRoted;
    }, 120), 0);
    const uint64_t spinStart = f.world().time().frame;

    f.replacePiece(c.piece);
    constexpr int kDragFrames = 11;  // touch down, six moves, three frames held, release
    const int wait = int(spinStart + kSpinFrames - 8 - kDragFrames - f.world().time().frame);
    ASSERT_GT(wait, 0);
    f.frames(wait);
    const int mergesBefore = f.plays("merge");
    const int placedBefore = f.plays("placed");
    ASSERT_TRUE(f.dropAt(c.at.row, c.at.col));
    ASSERT_EQ(f.plays("placed"), placedBefore + 1) << "the piece landed";
    const uint64_t dropped = f.world().time().frame;

    // The blast (one more merge sound) comes before the hand-over and takes the swept dice.
    f.frames(kHandOverFrames - 1);
    ASSERT_EQ(f.plays("merge"), mergesBefore + 1) << "the blast went off before the hand-over";
    for (const Cell& s : c.swept) EXPECT_EQ(f.value(s.row, s.col), 0) << "swept " << s.row << "," << s.col;

    f.frames(1);  // the hand-over
    EXPECT_EQ(f.plays("merge"), mergesBefore + 1 + c.mergesAtHandOver);
    EXPECT_TRUE(f.gm().CurrentPlaceDiceInGridCellList.empty()) << "the drop is done with";

    // The next piece is asked for 0.3 s after the hand-over, like after a cell's test, and it is played.
    const int n = f.framesUntil([&] { return f.piece() && f.piece()->childCount() > 0; }, 120);
    ASSERT_GT(n, 0) << "no next piece: the game would stand still";
    EXPECT_NEAR(double(f.world().time().frame - dropped), 2.0 * kHandOverFrames, 1.0);
    f.advance(2);
    EXPECT_EQ(f.picture(), c.after);
    EXPECT_EQ(f.gm().NewSCore, c.score);
    EXPECT_FALSE(f.gm().GameOverDB->activeSelf());
    ASSERT_NE(f.piece(), nullptr) << "the piece waits in the holder";
    f.replacePiece({1});
    f.dropAndWait(6, 0);
    EXPECT_EQ(f.value(6, 0), 1) << "the game goes on";
    EXPECT_NE(f.piece(), nullptr);
}

const SweptCase kSwept[] = {
    {"a single die", {1}, {0, 3}, {{0, 3}}, 0,
     {".......", ".......", ".......", ".......", ".......", ".....2.", "......2"}, 6 + 10},
    {"a pair whose first die is swept: the second is tested and collapses", {1, 2}, {0, 4}, {{0, 4}}, 1,
     {".......", ".......", ".......", ".......", ".......", ".......", ".....3."}, 6 + 10 + 6},
    {"a pair whose dice are both swept", {1, 2}, {0, 2}, {{0, 2}, {0, 3}}, 0,
     {".......", ".......", ".......", ".......", ".......", ".....2.", "......2"}, 6 + 10},
};

INSTANTIATE_TEST_SUITE_P(Board, SweptByTheBlast, ::testing::ValuesIn(kSwept));

}  // namespace
