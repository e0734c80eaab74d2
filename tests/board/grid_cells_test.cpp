// Cell wiring and links in the scene.
#include <gtest/gtest.h>

#include "board/board_fixture.h"

using boardtest::BoardFixture;

namespace {

TEST(GridCells, LinksAreEmptyForOneSecondThenWiredOnceFromTheIndexes) {
    BoardFixture f(2);
    auto& c = f.cell(2, 3);
    EXPECT_EQ(c.left, f.index(2, 2));
    EXPECT_EQ(c.right, f.index(2, 4));
    EXPECT_EQ(c.up, f.index(3, 3));
    EXPECT_EQ(c.bottom, f.index(1, 3));
    f.advance(59.0 / 60);
    for (int dir = 0; dir < 4; ++dir) EXPECT_EQ(c.GetNegihbourCell(dir), nullptr);
    f.frames(2);
    EXPECT_EQ(c.GetNegihbourCell(0), &f.cell(2, 2));
    EXPECT_EQ(c.GetNegihbourCell(1), &f.cell(2, 4));
    EXPECT_EQ(c.GetNegihbourCell(2), &f.cell(3, 3));
    EXPECT_EQ(c.GetNegihbourCell(3), &f.cell(1, 3));
    EXPECT_TRUE(c.upRight_Neighbour.get() == &f.cell(3, 4));
    EXPECT_TRUE(c.upLeft_Neighbour.get() == &f.cell(3, 2));
    EXPECT_TRUE(c.bottomRightNeighbour.get() == &f.cell(1, 4));
    EXPECT_TRUE(c.bottomLeftNeighbour.get() == &f.cell(1, 2));
    EXPECT_EQ(c.GetNegihbourCell(4), nullptr);
    EXPECT_EQ(c.GetNegihbourCell(-1), nullptr);
    EXPECT_EQ(c.GetNeighbour(-1), nullptr);
    EXPECT_FALSE(c.isInvoking("SetNighbour_ObjectValue")) << "wired once; nothing rewires them";
}

/// The dice of a cell's group list, as cell positions (row * 100 + column), in list order.
std::vector<int> groupCells(BoardFixture& f, const GridCells& cell) {
    std::vector<int> out;
    for (const auto& h : cell.MergedDiceSaveInList)
        for (int r = 0; r < f.size(); ++r)
            for (int c = 0; c < f.size(); ++c)
                if (h.get() && f.die(r, c) == h.get()) out.push_back(r * 100 + c);
    return out;
}

TEST(GridCells, SearchStepsOneNeighbourAtATimeCollectWhatTheWholeSearchCollects) {
    // The landed 2 at (2,2): its left neighbour with the run above that neighbour, then its bottom neighbour. The
    // 2 at (3,0) touches the run only through a bend and stays out; the 3 ends the bottom neighbour's run.
    BoardFixture f(3);
    f.placeBoard({".2...", "22...", ".22..", "..23.", "....."});
    f.settle();
    GridCells& home = f.cell(2, 2);
    DiceCells* landed = f.die(2, 2);
    home.MergedDiceSaveInList.clear();
    for (int dir = 0; dir < 4; ++dir)
        if (GridCells* n = home.GetNegihbourCell(dir)) home.CheckMerged(landed, n);
    const std::vector<int> stepwise = groupCells(f, home);
    EXPECT_EQ(stepwise, (std::vector<int>{202, 201, 301, 401, 102}));

    // One walk cell: an equal die not yet listed joins, a listed one and another value do not.
    home.MergedDiceSaveInList.clear();
    EXPECT_TRUE(home.CheckNeighbourKaNeightbourMerged(landed, &f.cell(1, 2)));
    EXPECT_FALSE(home.CheckNeighbourKaNeightbourMerged(landed, &f.cell(1, 2)));
    EXPECT_FALSE(home.CheckNeighbourKaNeightbourMerged(landed, &f.cell(1, 3)));
    EXPECT_FALSE(home.CheckNeighbourKaNeightbourMerged(landed, &f.cell(0, 0))) << "an empty cell";
    EXPECT_EQ(groupCells(f, home), (std::vector<int>{102}));

    // The blast steps take the neighbour's lines, gaps and all, whatever the values.
    home.MergedDiceSaveInList.clear();
    home.CheckMergedFinal(landed, &f.cell(2, 1));
    EXPECT_EQ(groupCells(f, home), (std::vector<int>{201, 202, 301, 401}));
    EXPECT_TRUE(home.CheckNeighbourKaNeightbourMergedFinal(nullptr, &f.cell(1, 3)));
    EXPECT_TRUE(home.CheckNeighbourKaNeightbourMergedFinal(nullptr, &f.cell(0, 0))) << "true for an empty cell";
    EXPECT_EQ(groupCells(f, home), (std::vector<int>{201, 202, 301, 401, 103}));

    // The cell's own search finds the same group in the same order, and collapses it.
    EXPECT_TRUE(home.CheckToDiceMerged());
    EXPECT_EQ(groupCells(f, home), stepwise);
}

TEST(GridCells, EveryCellOfEveryBoardIsWiredToTheCellsThatTouchItOnScreen) {
    for (int mode : {1, 2, 3}) {
        BoardFixture f(mode);
        f.settle();
        const float sp = scenes::cellSpacing(mode);
        for (int r = 0; r < f.size(); ++r)
            for (int col = 0; col < f.size(); ++col) {
                const engine::Vec3 here = f.cellCentre(r, col);
                const engine::Vec3 step[4] = {{-sp, 0}, {sp, 0}, {0, sp}, {0, -sp}};  // left right top bottom
                for (int dir = 0; dir < 4; ++dir) {
                    GridCells* n = f.cell(r, col).GetNegihbourCell(dir);
                    const bool inside = (dir == 0 && col > 0) || (dir == 1 && col < f.size() - 1) ||
                                        (dir == 2 && r < f.size() - 1) || (dir == 3 && r > 0);
                    ASSERT_EQ(n != nullptr, inside) << "mode " << mode << " cell " << r << "," << col << " dir " << dir;
                    if (!n) continue;
                    const engine::Vec3 there = n->gameObject().position();
                    EXPECT_NEAR(there.x, here.x + step[dir].x, 1e-4);
                    EXPECT_NEAR(there.y, here.y + step[dir].y, 1e-4);
                }
            }
    }
}

TEST(GridCells, ANeighbourWhoseObjectIsGoneIsNoNeighbour) {
    BoardFixture f(3);
    f.settle();
    f.world().destroy(&f.cellObject(2, 3));
    f.frames(1);
    EXPECT_EQ(f.cell(2, 2).GetNegihbourCell(1), nullptr);
    EXPECT_NE(f.cell(2, 2).GetNegihbourCell(0), nullptr);
}

TEST(GridCells, FreeCellsHaveTheirAreaOnOccupiedOnesOff) {
    BoardFixture f(3);
    f.placeDie(1, 1, 3);
    f.frames(1);
    EXPECT_FALSE(f.cellObject(1, 1).getComponent<engine::Collider>()->enabled());
    EXPECT_TRUE(f.cellObject(1, 2).getComponent<engine::Collider>()->enabled());
    EXPECT_TRUE(f.cell(1, 1).occupied());
    EXPECT_FALSE(f.cell(1, 2).occupied());
    EXPECT_EQ(f.cell(1, 2).CheckTo_ChildFound, CheckToChildFound::childNotFound);
    EXPECT_EQ(static_cast<int>(CheckToChildFound::childFound), 1);
}

TEST(Placement, ASingleDieWithoutAGroupIsTestedOnceAndTheNextPieceComesPointThreeSecondsLater) {
    BoardFixture f(3);
    f.settle();
    f.replacePiece({4});
    ASSERT_TRUE(f.dropAt(2, 2));
    f.frames(18);
    EXPECT_TRUE(f.gm().CurrentPlaceDiceInGridCellList.empty());
    EXPECT_EQ(f.plays("merge"), 0);
    EXPECT_EQ(f.value(2, 2), 4);
    EXPECT_TRUE(f.cell(2, 2).MergedDiceSaveInList.empty()) << "a search without a group clears its list";
    f.frames(17);
    EXPECT_EQ(f.gm().TilePlaceHolder->childCount(), 0u);
    f.frames(1);
    EXPECT_EQ(f.gm().TilePlaceHolder->childCount(), 1u);
}

TEST(Placement, NextValueDieTemplateGivesNothingForSevens) {
    BoardFixture f(3);
    f.settle();
    EXPECT_EQ(f.gm().NextDiceInit_AfterMerged(7, &f.cellObject(0, 0)), nullptr);
    EXPECT_EQ(f.cellObject(0, 0).childCount(), 0u);
    EXPECT_FALSE(f.cell(0, 0).occupied());
}

TEST(SecondDieOnItsOwn, WithASingleDropItOnlyForgetsTheDrop) {
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "22..."});
    f.settle();
    f.replacePiece({2});
    ASSERT_TRUE(f.dropAt(0, 2));
    ASSERT_EQ(f.gm().CurrentPlaceDiceInGridCellList.size(), 1u);
    // An animation event asking for entry 1 of a one-die list: nothing to test, the list is emptied.
    EXPECT_TRUE(f.gm().callMethod("InvokeToMergedSecondDice"));
    EXPECT_TRUE(f.gm().CurrentPlaceDiceInGridCellList.empty());
    f.advance(1.5);
    EXPECT_EQ(f.plays("merge"), 0) << "the drop was forgotten before its hand-over";
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "222.."}));
}

TEST(SecondDieOnItsOwn, DuringTheFirstCollapseTestsTheSecondCellOnceAndTheBoardStaysSound) {
    // The pair's first die collapses; while it does, the second die's cell is tested through the by-name
    // operation. It collapses once; the chain step later does not test it again, and every collapsed die
    // leaves the board.
    BoardFixture f(3);
    f.placeBoard({".....", ".....", "1....", "1....", "..33."});
    f.settle();
    f.replacePiece({1, 3});
    ASSERT_TRUE(f.dropAt(0, 0));
    f.frames(18);
    ASSERT_EQ(f.plays("merge"), 1);
    ASSERT_EQ(f.gm().CurrentPlaceDiceInGridCellList.size(), 2u);
    EXPECT_TRUE(f.cell(0, 1).callMethod("InvokeToMergedSecondDice"));
    EXPECT_EQ(f.plays("merge"), 2) << "the second die's group collapses at once";
    EXPECT_TRUE(f.gm().CurrentPlaceDiceInGridCellList.empty());
    EXPECT_EQ(f.cell(0, 1).MergedDiceSaveInList.size(), 3u) << "its group is left for its removal routine";
    f.advance(2);
    EXPECT_EQ(f.plays("merge"), 2);
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "24..."}));
    for (int c = 2; c < 5; ++c) EXPECT_EQ(f.cellObject(0, c).childCount(), 0u) << "column " << c;
    EXPECT_EQ(f.gm().NewSCore, 12);
    EXPECT_EQ(f.cell(0, 0).counterhcek, 0) << "the chain step found no second die to test";
}

}  // namespace
