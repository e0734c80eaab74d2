// Game over: the fit tests for single dice and pairs, the timing of the test, and the clearing sequence.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "board/board_fixture.h"
#include "game/store_codec.h"
#include "scenes/powerup_dialog.h"

using boardtest::BoardFixture;

namespace {

// A 5 x 5 board of 1s and 2s where no three equal dice touch; '.' marks the free cells of each case.
struct FitCase {
    const char* what;
    std::vector<std::string> board;
    std::vector<int> piece;
    bool ends;
};

class FitCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitCases, TestedPointEightSecondsAfterThePieceIsMade) {
    const FitCase& c = GetParam();
    BoardFixture f(3);
    f.placeBoard(c.board);
    f.frames(1);
    // The first piece is replaced before its own test, which then finds it gone.
    f.replacePiece(c.piece);
    f.advance(0.8 - 0.4 + 0.2 + 0.05);
    EXPECT_EQ(f.plays("destroy") > 0, c.ends) << "the clearing starts 0.2 s after a failed test";
    f.advance(4);
    EXPECT_EQ(f.gm().GameOverDB->activeSelf(), c.ends);
}

const FitCase kFitCases[] = {
    {"one free cell: a single still fits", {"12121", "21212", "12.21", "21212", "12121"}, {3}, false},
    {"one free cell: a pair does not", {"12121", "21212", "12.21", "21212", "12121"}, {3, 4}, true},
    {"isolated free cells end the game for a pair", {"1.1.1", "21212", ".212.", "21.12", ".2121"}, {1, 3}, true},
    {"two free cells on a row at the right edge are a couple", {"12121", "212..", "12121", "21212", "12121"},
     {1, 3}, false},
    {"two free cells in a column are a couple", {"12121", "2121.", "1212.", "21212", "12121"}, {1, 3}, false},
    {"free cells touching only diagonally do not count", {"12121", "21.12", "1.121", "21212", "12121"}, {1, 3},
     true},
    {"a full board ends the game for a single", {"12121", "21212", "12121", "21212", "12121"}, {3}, true},
};

INSTANTIATE_TEST_SUITE_P(Board, FitCases, ::testing::ValuesIn(kFitCases));

TEST(GameOver, AFirstPairOnAnEmptyBoardFitsAlthoughTheLinksAreNotWiredYet) {
    // The first piece's test runs 0.8 s after the board wakes, before the neighbour links are wired (1 s);
    // its pair test reads the neighbours from the cells' index fields meanwhile.
    int pairs = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        BoardFixture f(1, seed);
        f.frames(1);
        if (f.piece()->childCount() == 2) ++pairs;
        f.advance(3);
        EXPECT_FALSE(f.gm().GameOverDB->activeSelf()) << "seed " << seed;
        EXPECT_EQ(f.plays("destroy"), 0);
    }
    EXPECT_GT(pairs, 0) << "some seed must give a first pair for this test to mean anything";
}

TEST(GameOver, APieceDroppedBeforeItsTestEndsThatTestWithFalse) {
    // The pair takes the last couple of free cells; the single that follows still fits the last free cell.
    BoardFixture f(3);
    f.placeBoard({"12121", "21212", "12..1", "21212", "121.1"});
    f.settle();
    f.replacePiece({3, 4});
    ASSERT_TRUE(f.dropAt(2, 2));  // 0.4 s after the pair was made: well before its test
    EXPECT_EQ(f.value(2, 3), 4);
    f.advance(4);
    EXPECT_FALSE(f.gm().GameOverDB->activeSelf());
    ASSERT_NE(f.piece(), nullptr);
    EXPECT_EQ(f.piece()->childCount(), 1u) << "nearly full: the next piece is a single";
}

TEST(GameOver, TheBoardClearsOneDiePerFiftyMillisecondsThenTheDialogOpens) {
    BoardFixture f(3);
    // Saved-board entries written after the scene loaded (as a save on pause would).
    auto& store = f.world().store();
    for (int i = 0; i < 25; ++i) store.setString(savedCellKey(3, i), "Cell,1");
    store.setString(savedCellKey(1, 12), "Cell_1_5,3");  // another mode's saved board stays
    f.placeBoard({"12121", "21212", "12.21", "21212", "12121"});
    f.frames(1);
    f.replacePiece({1, 2});
    engine::Handle<engine::Object> pair = f.piece();
    const double made = f.world().time().time - 0.4;
    // The test fails at 0.8 s; 0.2 s later every die plays its appear trigger and a burst.
    ASSERT_GT(f.framesUntil([&] { return f.die(0, 0)->gameObject().getComponent<engine::Animator>()->triggerHistory().size() >= 1; }, 120), 0);
    EXPECT_NEAR(f.world().time().time - made, 1.0, 2.0 / 60);
    int bursts = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            if (DiceCells* d = f.die(r, c)) bursts += d->gameObject().childCount() >= 1;
    EXPECT_EQ(bursts, 24);
    // Then one die per 0.05 s flies off with the removal sound, in cell-list order.
    std::vector<double> removed;
    const double start = f.world().time().time;
    for (int i = 0; i < 120 && removed.size() < 24; ++i) {
        const int before = f.plays("destroy");
        f.frames(1);
        if (f.plays("destroy") > before) removed.push_back(f.world().time().time - start);
    }
    ASSERT_EQ(removed.size(), 24u);
    for (size_t i = 1; i < removed.size(); ++i) EXPECT_NEAR(removed[i] - removed[i - 1], 0.05, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(f.cell(0, 0).occupied()) << "the cells keep their marks; only their dice leave";
    EXPECT_FALSE(f.gm().GameOverDB->activeSelf());
    f.advance(0.9);
    EXPECT_FALSE(f.gm().GameOverDB->activeSelf());
    f.advance(0.15);
    EXPECT_TRUE(f.gm().GameOverDB->activeSelf()) << "the dialog opens 1 s after the last die";
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(f.cellObject(r, c).childCount(), 0u);
    for (int i = 0; i < 25; ++i) EXPECT_FALSE(store.hasKey(savedCellKey(3, i)));
    EXPECT_TRUE(store.hasKey(savedCellKey(1, 12)));
    EXPECT_TRUE(pair) << "the piece stays in the holder";
}

// ---------------------------------------------------------------- the game is ending

// The last free cell, the top-right one (last in list order, so its die is the last to fly off), takes a 3
// that completes nothing. The next piece comes 0.6 s after the drop and fits nowhere: its test fails at
// 1.4 s, the clearing starts at 1.6 s, the 3 flies off at 2.85 s and the dialog opens at 3.85 s.
struct EndingPress {
    const char* what;
    double at;     // seconds after the drop
    bool undo;     // the undo button, else the power-up button
};

void PrintTo(const EndingPress& p, std::ostream* os) { *os << p.what; }

class PressWhileTheGameEnds : public ::testing::TestWithParam<EndingPress> {};

TEST_P(PressWhileTheGameEnds, UndoAndThePowerUpDoNothing) {
    const EndingPress& p = GetParam();
    BoardFixture f(3);
    f.placeBoard({"1212.", "21212", "12121", "21212", "12121"});
    f.settle();
    f.replacePiece({3});
    ASSERT_TRUE(f.dropAt(4, 4));
    const double dropped = f.world().time().time;
    f.advance(p.at - 1.0 / 60);
    ASSERT_EQ(f.value(4, 4), 3);
    ASSERT_FALSE(f.die(4, 4)->IsFound_MoveToTopCorner) << "the dropped die has not started flying";
    engine::Handle<engine::Object> offered = f.piece();
    ASSERT_TRUE(offered);
    const std::vector<int> values = f.pieceValues();

    f.rt().tap(p.undo ? f.gm().UndoBtn->position() : f.gm().powerUpBtn->position());
    f.frames(1);
    EXPECT_FALSE(f.gm().powerUpDialogue->activeSelf()) << "the power-up dialog does not open";
    f.frames(1);
    EXPECT_EQ(f.value(4, 4), 3) << "the die stays for the clearing";
    EXPECT_TRUE(f.cell(4, 4).occupied());

    ASSERT_GT(f.framesUntil([&] { return f.gm().GameOverDB->activeSelf(); }, 600), 0);
    EXPECT_NEAR(f.world().time().time - dropped, 3.85, 0.05);
    EXPECT_TRUE(offered == f.piece()) << "the piece on offer stays in the holder";
    EXPECT_EQ(f.pieceValues(), values);
    EXPECT_EQ(f.gm().TilePlaceHolder->childCount(), 1u);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(f.cellObject(r, c).childCount(), 0u) << r << "," << c;
    EXPECT_EQ(f.plays("destroy"), 25) << "every die flew off once";
    EXPECT_EQ(f.gm().UndoCounter, 2);
    EXPECT_EQ(f.world().store().getInt(kUndoChargesKey, -1), 2);
    EXPECT_EQ(f.gm().DiceNoLenght.size(), 1u) << "the record is not used up either";
    EXPECT_EQ(f.gm().powerUpCounter, 2);
    EXPECT_EQ(f.world().store().getInt(kPowerUpChargesKey, -1), 2);
}

const EndingPress kEndingPresses[] = {
    {"undo after the failed test, before the clearing", 1.5, true},
    {"undo while the board clears", 2.2, true},
    {"power-up after the failed test, before the clearing", 1.5, false},
    {"power-up while the board clears", 2.2, false},
};

INSTANTIATE_TEST_SUITE_P(Board, PressWhileTheGameEnds, ::testing::ValuesIn(kEndingPresses));

TEST(GameOver, APowerUpChosenJustBeforeTheFailedTestSwapsNothingAndGivesItsChargeBack) {
    // The choice at 1.0 s takes a charge and would swap the piece at 1.7 s, while the game is ending.
    BoardFixture f(3);
    f.placeBoard({"1212.", "21212", "12121", "21212", "12121"});
    f.settle();
    f.replacePiece({3});
    ASSERT_TRUE(f.dropAt(4, 4));
    f.advance(0.9);
    f.rt().tap(f.gm().powerUpBtn->position());
    f.frames(1);
    ASSERT_TRUE(f.gm().powerUpDialogue->activeSelf());
    engine::Handle<engine::Object> offered = f.piece();
    f.rt().tap(scenes::powerUpButtonPosition(5));
    f.frames(1);
    ASSERT_EQ(f.gm().powerUpCounter, 1) << "the choice took its charge";

    ASSERT_GT(f.framesUntil([&] { return f.gm().GameOverDB->activeSelf(); }, 600), 0);
    EXPECT_TRUE(offered == f.piece()) << "no swap while the game ends";
    EXPECT_EQ(f.gm().TilePlaceHolder->childCount(), 1u);
    EXPECT_EQ(f.gm().powerUpCounter, 2);
    EXPECT_EQ(f.world().store().getInt(kPowerUpChargesKey, -1), 2);
    EXPECT_EQ(f.gm().powerUpCounterText->text, "2");
    EXPECT_FALSE(f.gm().powerUpDialogue->activeSelf()) << "the dialog is hidden as after a swap";
    EXPECT_EQ(f.plays("destroy"), 25) << "one clearing: the board was sent off once";
    f.advance(3);
    EXPECT_EQ(f.plays("destroy"), 25);
}

TEST(GameOver, AValueChosenInADialogOpenedBeforeTheFailedTestOnlyClosesTheDialog) {
    BoardFixture f(3);
    f.placeBoard({"1212.", "21212", "12121", "21212", "12121"});
    f.settle();
    f.replacePiece({3});
    ASSERT_TRUE(f.dropAt(4, 4));
    f.advance(1.0);
    f.rt().tap(f.gm().powerUpBtn->position());
    f.frames(1);
    ASSERT_TRUE(f.gm().powerUpDialogue->activeSelf());
    engine::Handle<engine::Object> offered = f.piece();
    f.advance(1.0);  // 2.0 s: the board is clearing
    ASSERT_GT(f.plays("destroy"), 0);
    f.rt().tap(scenes::powerUpButtonPosition(5));
    f.frames(1);
    EXPECT_EQ(f.gm().powerUpCounter, 2) << "no charge for a swap that cannot come";
    f.advance(1.1);
    EXPECT_FALSE(f.gm().powerUpDialogue->activeSelf()) << "the choice closed the dialog";
    ASSERT_GT(f.framesUntil([&] { return f.gm().GameOverDB->activeSelf(); }, 600), 0);
    EXPECT_TRUE(offered == f.piece());
    EXPECT_EQ(f.world().store().getInt(kPowerUpChargesKey, -1), 2);
}

// A save in a game's last seconds (its piece fits nowhere, the board clearing, the dialog not open yet) keeps
// the game as it stood when the test found it, piece included, and settles no best: a process killed there
// comes back to a game that ends again at once, with its record. Once the dialog has opened, the best is
// settled and the saved game is gone.
TEST(GameOver, ASaveWhileTheBoardClearsKeepsTheGameUntilTheDialogSettlesIt) {
    BoardFixture f(3, 1, [](engine::KeyValueStore& s) { s.setInt(bestScoreKey(3), 5); });
    f.placeBoard({"1212.", "21212", "12121", "21212", "12121"});
    f.settle();
    f.gm().NewSCore = 40;
    f.gm().BestScore = 40;
    f.replacePiece({3});
    ASSERT_TRUE(f.dropAt(4, 4));
    f.advance(2.2);  // the test failed at 1.4 s; dice are flying off
    const std::vector<int> piece = f.pieceValues();
    ASSERT_FALSE(piece.empty()) << "the piece that fits nowhere stays in the holder";
    ASSERT_TRUE(f.gm().gameEnding);
    ASSERT_FALSE(f.gm().GameOverDB->activeSelf());
    f.rt().pause();
    auto& store = f.world().store();
    int cells = 0;
    for (int k = 0; k < 25; ++k) cells += store.hasKey(savedCellKey(3, k));
    EXPECT_EQ(cells, 25) << "the whole board as it stood at the test, not what is left of it";
    EXPECT_EQ(store.getString(savedCellKey(3, 24)), f.cellObject(4, 4).name() + ",3");
    EXPECT_EQ(store.getString(savedPieceKey(3)), formatSavedPiece(piece));
    EXPECT_EQ(store.getInt(savedScoreKey(3), -1), 40);
    EXPECT_EQ(store.getInt(bestScoreKey(3), -1), 5) << "no best before the record has its end";

    ASSERT_GT(f.framesUntil([&] { return f.gm().GameOverDB->activeSelf(); }, 600), 0);
    EXPECT_EQ(store.getInt(bestScoreKey(3), -1), 40);
    EXPECT_EQ(store.getInt(savedScoreKey(3), -1), 0);
    EXPECT_FALSE(store.hasKey(savedCellKey(3, 24)));
    EXPECT_FALSE(store.dirty()) << "flushed with the dialog";
    f.rt().pause();
    EXPECT_FALSE(store.hasKey(savedCellKey(3, 0))) << "a save after the dialog writes the game as over";
    EXPECT_EQ(store.getInt(savedScoreKey(3), -1), 0);
}

}  // namespace

