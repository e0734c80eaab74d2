// The merge rule, driven as a player drives it: dice on the board, a piece dragged onto a cell through
// touches, time advanced. Pictures are written top row first.
#include <gtest/gtest.h>

#include "engine/particles.h"
#include "board/board_fixture.h"

using boardtest::BoardFixture;

namespace {

constexpr double kFrame = 1.0 / 60.0;

/// Every cell holding a die is marked occupied with its area off, every empty cell is free with its area on,
/// and no cell keeps a second child.
void expectInvariants(BoardFixture& f) {
    for (int r = 0; r < f.size(); ++r)
        for (int c = 0; c < f.size(); ++c) {
            SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c));
            auto& obj = f.cellObject(r, c);
            EXPECT_LE(obj.childCount(), 1u);
            const bool hasDie = obj.childCount() == 1;
            EXPECT_EQ(f.cell(r, c).occupied(), hasDie);
            EXPECT_EQ(obj.getComponent<engine::Collider>()->enabled(), !hasDie);
            EXPECT_FALSE(f.cell(r, c).highlightShown());
        }
}

struct MergeCase {
    const char* what;
    int mode;
    std::vector<std::string> before;
    std::vector<int> piece;
    int row, col;
    std::vector<std::string> after;
    int points;
};

class MergeCases : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeCases, DropThroughTouchesAndLetTheChainRun) {
    const MergeCase& c = GetParam();
    BoardFixture f(c.mode);
    f.placeBoard(c.before);
    f.settle();
    f.replacePiece(c.piece);
    ASSERT_TRUE(f.dropAt(c.row, c.col));
    f.advance(3.5);
    EXPECT_EQ(f.picture(), c.after);
    EXPECT_EQ(f.gm().NewSCore, c.points);
    expectInvariants(f);
}

const MergeCase kCases[] = {
    {"two equal dice side by side do not collapse", 3,
     {".....", ".....", ".....", ".....", "2...."}, {2}, 0, 1,
     {".....", ".....", ".....", ".....", "22..."}, 0},
    {"a third die next to the right one collapses the three", 3,
     {".....", ".....", ".....", ".....", "22..."}, {2}, 0, 2,
     {".....", ".....", ".....", ".....", "..3.."}, 6},
    {"a third die next to the left one collapses the three", 3,
     {".....", ".....", ".....", ".....", ".22.."}, {2}, 0, 0,
     {".....", ".....", ".....", ".....", "3...."}, 6},
    {"an L: landed die, its right neighbour and the die above that neighbour", 3,
     {".....", ".....", "..2..", "..2..", "....."}, {2}, 1, 1,
     {".....", ".....", ".....", ".3...", "....."}, 6},
    {"a die joined only through a bend after the neighbour stays", 3,
     {".....", ".....", "..22.", "..2..", "....."}, {2}, 1, 1,
     {".....", ".....", "...2.", ".3...", "....."}, 6},
    {"a run stops at another value; four dice score 8", 3,
     {".....", ".....", ".....", ".....", "12.22"}, {2}, 0, 2,
     {".....", ".....", ".....", ".....", "1.3.."}, 8},
    {"a die without an equal neighbour changes nothing", 3,
     {".....", ".....", ".....", ".3...", "1.1.."}, {2}, 0, 1,
     {".....", ".....", ".....", ".3...", "121.."}, 0},
    {"row runs on both sides and column runs above and below all collapse", 1,
     {".......", "..2....", "..2....", "22.222.", "..2....", ".......", "......."}, {2}, 3, 2,
     {".......", ".......", ".......", "..3....", ".......", ".......", "......."}, 18},
    {"a chain through several values: 1s make a 2, 2s a 3, 3s a 4", 1,
     {".......", ".......", ".......", ".......", "...2...", "...2...", ".11.33."}, {1}, 0, 3,
     {".......", ".......", ".......", ".......", ".......", ".......", "...4..."}, 18},
    {"three 6s give a 7", 3,
     {".....", ".....", ".....", ".....", "66..."}, {6}, 0, 2,
     {".....", ".....", ".....", ".....", "..7.."}, 6},
    {"the new die of a collapse does not merge with a different value", 1,
     {".......", ".......", ".......", ".......", ".......", "...4...", ".33...."}, {3}, 0, 3,
     {".......", ".......", ".......", ".......", ".......", "...4...", "...4..."}, 6},
};

INSTANTIATE_TEST_SUITE_P(Board, MergeCases, ::testing::ValuesIn(kCases));

TEST(Merge, SevenMadeByAMergeShowsItsGlowAtOnce) {
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "66..."});
    f.settle();
    f.replacePiece({6});
    ASSERT_TRUE(f.dropAt(0, 2));
    // The collapse happens at the hand-over; the 7 is made in that very step with its glow as a child.
    ASSERT_GT(f.framesUntil([&] { return f.value(0, 2) == 7 || f.cellObject(0, 2).childCount() == 2; }, 40), 0);
    engine::Object* seven = f.cellObject(0, 2).child(f.cellObject(0, 2).childCount() - 1);
    ASSERT_EQ(seven->getComponent<DiceCells>()->DiceNumber, 7);
    ASSERT_GE(seven->childCount(), 1u);
    bool glowing = false;
    for (auto* fx : seven->children())
        if (auto* p = fx->getComponent<engine::ParticleEffect>(); p && p->isPlaying() && fx->name() == "DiceNo7Glow")
            glowing = true;
    EXPECT_TRUE(glowing);
    EXPECT_EQ(seven->name(), "7");
    EXPECT_EQ(seven->getComponent<engine::SpriteRenderer>()->sprite, "die.7");
    EXPECT_EQ(seven->getComponent<engine::SpriteRenderer>()->sortingOrder, f.cell(0, 2).childSortignID);
}

TEST(Merge, GroupLeavesInDiscoveryOrder) {
    // Landed die P at (2,2); its left neighbour (2,1); above that neighbour (3,1), found by the neighbour's
    // upward run; P's top neighbour (3,2) last. Row-major order would be different.
    BoardFixture f(3);
    f.placeBoard({".....", ".22..", ".2...", ".....", "....."});
    f.settle();
    f.replacePiece({2});
    engine::Handle<engine::Object> left = &f.die(2, 1)->gameObject();
    engine::Handle<engine::Object> above = &f.die(3, 1)->gameObject();
    engine::Handle<engine::Object> top = &f.die(3, 2)->gameObject();
    engine::Handle<engine::Object> landed = &f.piece()->child(0)->getComponent<DiceCells>()->gameObject();
    ASSERT_TRUE(f.dropAt(2, 2));
    std::vector<engine::Handle<engine::Object>> pending{landed, left, above, top}, order;
    for (int i = 0; i < 120 && order.size() < 4; ++i) {
        f.frames(1);
        for (auto& h : pending)
            if (h && !h->parent() && std::find(order.begin(), order.end(), h) == order.end()) order.push_back(h);
    }
    ASSERT_EQ(order.size(), 4u);
    EXPECT_TRUE(order[0] == landed);
    EXPECT_TRUE(order[1] == left);
    EXPECT_TRUE(order[2] == above);
    EXPECT_TRUE(order[3] == top);
}

/// Merge sounds of every step of a chain: the first step's "merge" and the higher ones of the later steps.
int mergeSounds(BoardFixture& f) {
    return f.plays("merge") + f.plays("merge2") + f.plays("merge3") + f.plays("merge4") + f.plays("merge5");
}

TEST(Merge, CollapseTimelineOfASingleDie) {
    // Three 2s in row 0 become a 3 that joins the two 3s above it in its chain step.
    BoardFixture f(3);
    f.placeBoard({".....", ".....", "..3..", "..3..", "22..."});
    f.settle();
    f.replacePiece({2});
    ASSERT_TRUE(f.dropAt(0, 2));
    const double t0 = f.world().time().time;
    std::vector<double> merges, removals;
    double piece = -1;
    bool holderEmptied = false;
    int lastMerge = mergeSounds(f), lastRemove = f.plays("destroy");
    for (int i = 0; i < 90; ++i) {
        f.frames(1);
        const double t = f.world().time().time - t0;
        if (mergeSounds(f) > lastMerge) merges.push_back(t);
        if (f.plays("destroy") > lastRemove) removals.push_back(t);
        lastMerge = mergeSounds(f);
        lastRemove = f.plays("destroy");
        const size_t held = f.gm().TilePlaceHolder->childCount();
        if (held == 0) holderEmptied = true;
        if (holderEmptied && held == 1 && piece < 0) piece = t;
    }
    const double slack = kFrame + 1e-6;
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_NEAR(merges[0], 0.3, slack);          // merge check at the hand-over
    EXPECT_NEAR(piece, 0.6, slack);              // next piece 0.3 s after the first check
    ASSERT_GE(removals.size(), 3u);
    EXPECT_NEAR(removals[0], 0.43, slack);       // the old dice leave 0.13 s apart
    EXPECT_NEAR(removals[1], 0.56, 2 * slack);
    EXPECT_NEAR(removals[2], 0.69, 3 * slack);
    EXPECT_GE(removals[1] - removals[0], 0.13 - 1e-6);
    EXPECT_GE(removals[2] - removals[1], 0.13 - 1e-6);
    EXPECT_NEAR(merges[1] - removals[2], 0.2, slack);  // chain check 0.2 s after the last removal
    f.advance(1.5);
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "..4.."}));
    EXPECT_EQ(f.gm().NewSCore, 12);
}

TEST(Merge, CollapsingDiceGlideIntoTheCellAndVanish) {
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "22..."});
    f.settle();
    f.replacePiece({2});
    engine::Handle<engine::Object> far = &f.die(0, 0)->gameObject();
    const engine::Vec3 target = f.cellCentre(0, 2);
    ASSERT_TRUE(f.dropAt(0, 2));
    f.frames(18);  // hand-over: the collapse starts
    EXPECT_EQ(f.plays("merge"), 1);
    EXPECT_FALSE(f.cell(0, 0).occupied()) << "collapsing cells are freed at once";
    EXPECT_TRUE(f.cell(0, 0).gameObject().getComponent<engine::Collider>()->enabled());
    EXPECT_EQ(f.cellObject(0, 0).childCount(), 1u) << "the collapsing die is still the cell's child";
    EXPECT_TRUE(f.cell(0, 2).occupied()) << "the collapse cell is occupied by its new die at once";
    f.advance(0.12 + kFrame);
    ASSERT_TRUE(far);
    EXPECT_NEAR(far->position().x, target.x, 1e-3);
    EXPECT_EQ(far->localScale(), engine::Vec3(0, 0, 0)) << "invisible once it reached the cell";
}

TEST(Merge, FlyingDieReappearsLargeAndIsGoneAtTheCornerAfterPointFourSeconds) {
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "22..."});
    f.settle();
    f.replacePiece({2});
    engine::Handle<engine::Object> d = &f.die(0, 1)->gameObject();
    ASSERT_TRUE(f.dropAt(0, 2));
    ASSERT_GT(f.framesUntil([&] { return d && !d->parent(); }, 60), 0);
    // The frame it left, its flight started: about 1.3 times its size, although it had shrunk to nothing.
    f.frames(1);
    ASSERT_TRUE(d);
    EXPECT_GT(d->localScale().x, 1.2f);
    const engine::Vec3 corner = f.gm().topCornerDumbPosObj->position();
    engine::Vec3 last = d->position();
    int frames = 1;
    while (d && frames < 60) {
        last = d->position();
        f.frames(1);
        ++frames;
    }
    EXPECT_FALSE(d);
    // 24 frames of flight (0.4 s), one frame that lands it, and the destruction at the end of that frame.
    EXPECT_EQ(frames, 25);
    EXPECT_NEAR(last.x, corner.x, 0.3f);
    EXPECT_NEAR(last.y, corner.y, 0.3f);
}

TEST(Merge, SearchFindsNoNeighbourDuringTheFirstSecond) {
    // Dropping within the first second: the links are not wired yet, so three in a row do not collapse.
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "22..."});
    f.frames(1);
    f.replacePiece({2});
    ASSERT_TRUE(f.dropAt(0, 2));
    f.frames(18);
    EXPECT_LT(f.world().time().time, 1.0);
    EXPECT_EQ(f.plays("merge"), 0);
    f.advance(1.0);
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "222.."}));
}

// ---------------------------------------------------------------- pairs

TEST(PairOrder, FirstDieWithoutGroupSecondWithGroupAreTestedInOneStep) {
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "..33."});
    f.settle();
    f.replacePiece({1, 3});
    ASSERT_TRUE(f.dropAt(0, 0));  // child 0 (the 1) on (0,0), child 1 (the 3) on (0,1)
    EXPECT_EQ(f.gm().CurrentPlaceDiceInGridCellList.size(), 2u);
    f.frames(18);
    EXPECT_EQ(f.plays("merge"), 1) << "the second die's collapse starts at the hand-over";
    EXPECT_TRUE(f.gm().CurrentPlaceDiceInGridCellList.empty());
    f.advance(1.5);
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "14..."}));
}

TEST(PairOrder, SecondDieWaitsForTheFirstDiesCollapse) {
    // The 1 lands on (0,0) under two 1s; the 3 on (0,1) beside two 3s.
    BoardFixture f(3);
    f.placeBoard({".....", ".....", "1....", "1....", "..33."});
    f.settle();
    f.replacePiece({1, 3});
    ASSERT_TRUE(f.dropAt(0, 0));
    const double t0 = f.world().time().time;
    f.frames(18);
    EXPECT_EQ(f.plays("merge"), 1);
    EXPECT_EQ(f.gm().CurrentPlaceDiceInGridCellList.size(), 2u) << "both entries stay while the first collapses";
    EXPECT_EQ(f.value(0, 1), 3) << "the second die has not been tested yet";
    // The second die is tested in the chain step, 0.2 s after the first collapse removed its last die.
    const int n = f.framesUntil([&] { return f.plays("merge") == 2; }, 120);
    ASSERT_GT(n, 0);
    EXPECT_NEAR(f.world().time().time - t0, 0.3 + 3 * 0.13 + 0.2, 4 * kFrame);
    EXPECT_EQ(f.plays("destroy"), 3) << "the first collapse had removed all its dice";
    EXPECT_EQ(f.gm().CurrentPlaceDiceInGridCellList.size(), 1u) << "entry 1 is removed after its test";
    f.advance(1.5);
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "24..."}));
    EXPECT_EQ(f.gm().NewSCore, 12);
}

TEST(PairOrder, SecondDieSwallowedByTheFirstGroupIsSkipped) {
    // Pair (1,2) turned: no — unturned, both land in row 0; the 1s above the first die and the second die
    // is a 2 that joins the new 2 in the chain step.
    BoardFixture f(3);
    f.placeBoard({".....", ".....", "1....", "1....", "....."});
    f.settle();
    f.replacePiece({1, 2});
    ASSERT_TRUE(f.dropAt(0, 0));
    f.advance(3);
    // The chain step tests the new 2 at (0,0): with the dropped 2 beside it that is only two, no collapse;
    // then it tests the second die (no group either) and removes it from the list.
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "22..."}));
    EXPECT_TRUE(f.gm().CurrentPlaceDiceInGridCellList.size() == 1u);
}

// ---------------------------------------------------------------- collapses side by side

TEST(CollapsesSideBySide, ANewDieTakenByANeighbouringCollapseLeavesItsCellFree) {
    // The dropped 1 on (2,2) collapses with the 1s above it into a 2, whose chain step collapses the four 2s
    // below it into a 3 on (2,2); that collapse needs 0.52 s to send its four dice off. Meanwhile the next
    // piece, a 3, lands on (2,1) between the 3 on (2,0) and the new 3, and its own collapse takes the new 3
    // away while the first collapse is still sending its dice off. When that one ends, (2,2) holds nothing
    // that stays: it must be free, or the board shows a cell that can never be played again.
    BoardFixture f(3);
    f.placeBoard({"..1..", "..1..", "3....", ".22..", "..2.."});
    f.settle();
    f.replacePiece({1});
    ASSERT_TRUE(f.dropAt(2, 2));
    const double t0 = f.world().time().time;
    // The next piece is replaced at once by a 3, the way undo replaces it, and dropped as soon as it stands.
    ASSERT_GT(f.framesUntil([&] { return f.piece() && f.piece()->childCount() > 0; }, 60), 0);
    f.world().destroy(f.piece());
    f.frames(1);
    f.gm().SpawnDiceNumberlist = {3};
    f.gm().DiceInit_ToSpawnFun();
    f.advance(0.15);
    ASSERT_EQ(f.pieceValues(), std::vector<int>{3});
    ASSERT_EQ(f.plays("merge"), 1);
    ASSERT_TRUE(f.dropAt(2, 1));
    // The chain step's collapse of the 2s at 0.89 s; the drop's hand-over comes while it is running.
    ASSERT_EQ(f.plays("merge"), 1);
    ASSERT_EQ(f.plays("merge2"), 1);
    const double dropped = f.world().time().time - t0;
    EXPECT_GT(dropped + 0.3, 0.89 + 0.13) << "the new 3 stands first on its cell when the drop is tested";
    EXPECT_LT(dropped + 0.3, 0.89 + 4 * 0.13) << "the first collapse is still sending its dice off";
    // The die that collapsed into (2,2) may still be its first child; the new 3 is the last one.
    engine::Object& twoTwo = f.cellObject(2, 2);
    ASSERT_GE(twoTwo.childCount(), 1u);
    engine::Handle<engine::Object> newThree = twoTwo.child(twoTwo.childCount() - 1);
    ASSERT_EQ(newThree->getComponent<DiceCells>()->DiceNumber, 3);
    f.advance(0.3);
    EXPECT_EQ(mergeSounds(f), 3) << "the drop's collapse took the new 3";
    f.advance(2);
    EXPECT_FALSE(newThree);
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".4...", ".....", "....."}));
    EXPECT_EQ(f.marks(), (std::vector<std::string>{".....", ".....", ".X...", ".....", "....."}));
    EXPECT_EQ(f.gm().NewSCore, 6 + 8 + 6);
    expectInvariants(f);
    // The cell takes a die again.
    f.replacePiece({1});
    f.dropAndWait(2, 2);
    EXPECT_EQ(f.value(2, 2), 1);
}

// ---------------------------------------------------------------- the final die

struct BlastCase {
    const char* what;
    int landRow, landCol;  // where the third 7 lands (its left and right neighbours hold the other two)
};

class FinalBlast : public ::testing::TestWithParam<BlastCase> {};

TEST_P(FinalBlast, ThreeSevensMakeTheFinalDieThatClearsThreeRowsAndThreeColumns) {
    const BlastCase& c = GetParam();
    BoardFixture f(1);
    // A full board of 1s and 2s in a checkerboard (no three equal touch), with three cells of row landRow
    // taken by the 7s: two placed, the third dropped.
    std::vector<std::string> board(7, std::string(7, '.'));
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 7; ++col) board[size_t(6 - r)][size_t(col)] = (r + col) % 2 ? '2' : '1';
    auto put = [&](int r, int col, char ch) { board[size_t(6 - r)][size_t(col)] = ch; };
    put(c.landRow, c.landCol, '.');
    put(c.landRow, c.landCol - 1, '7');
    put(c.landRow, c.landCol + 1, '7');
    f.placeBoard(board);
    f.frames(1);
    f.replacePiece({7});
    f.settle();
    ASSERT_TRUE(f.dropAt(c.landRow, c.landCol));
    // The merge of 7s makes the final die (not an 8 die from the next-value template) on the landing cell.
    ASSERT_GT(f.framesUntil([&] { return f.plays("merge") == 1; }, 40), 0);
    engine::Object& landing = f.cellObject(c.landRow, c.landCol);
    engine::Handle<engine::Object> finalDie = landing.child(landing.childCount() - 1);
    ASSERT_TRUE(finalDie);
    auto* spin = finalDie->getComponent<RotationScript>();
    ASSERT_NE(spin, nullptr);
    EXPECT_LT(finalDie->localScale().x, 0.01f) << "made at scale 0; it has grown for one frame at most";
    // It grows, starts spinning 0.6 s later, and after 111 frames of spin it blasts.
    const int toSpin = f.framesUntil([&] { return spin->ImRoted; }, 120);
    EXPECT_NEAR(toSpin * kFrame, 0.6, 1.5 * kFrame);
    EXPECT_NEAR(finalDie->localScale().x, 0.9f, 0.02f);
    const int spinFrames = f.framesUntil([&] { return f.plays("merge") == 2; }, 200);
    EXPECT_EQ(spinFrames, 111);
    f.frames(1);
    EXPECT_FALSE(finalDie) << "the blast removes the final die itself";
    // Every die on the three rows and three columns around the landing cell is gone, clipped at the edge;
    // every other die stays.
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 7; ++col) {
            const bool inBlast = std::abs(r - c.landRow) <= 1 || std::abs(col - c.landCol) <= 1;
            SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(col));
            EXPECT_EQ(f.cellObject(r, col).childCount() == 0, inBlast);
            EXPECT_EQ(f.cell(r, col).occupied(), !inBlast);
        }
    f.advance(0.5);
    EXPECT_EQ(f.gm().NewSCore, 6 + 10) << "three 7s score 6, the blast 10 however many dice it removed";
}

INSTANTIATE_TEST_SUITE_P(Board, FinalBlast,
                         ::testing::Values(BlastCase{"middle", 3, 3}, BlastCase{"bottom edge", 0, 1},
                                           BlastCase{"top right", 6, 5}));

}  // namespace
