// Undo, driven as a player drives it: pieces dropped through touches, the undo button tapped through the
// world's touch path.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/collider.h"
#include "engine/widgets.h"
#include "board/board_fixture.h"
#include "game/fake_ad_facade.h"
#include "game/store_codec.h"
#include "screens/ui_controller.h"

using boardtest::BoardFixture;
using boardtest::FakeAdFacade;

namespace {

void tapUndo(BoardFixture& f) {
    f.rt().tap(f.gm().UndoBtn->position());
    f.frames(1);
}

bool undoEnabled(BoardFixture& f) { return f.gm().UndoBtn->getComponent<engine::Button>()->interactable; }
bool undoBadge(BoardFixture& f) { return f.gm().UndoBtn->child(1)->activeSelf(); }

TEST(Undo, TakesBackASingleDieAndOffersItAgain) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece({3});
    f.dropAndWait(2, 2);
    ASSERT_EQ(f.value(2, 2), 3);
    engine::Object* offered = f.piece();
    ASSERT_NE(offered, nullptr);

    tapUndo(f);
    f.advance(0.2);  // the new piece shows its value 0.1 s after it is made

    EXPECT_EQ(f.value(2, 2), 0);
    EXPECT_FALSE(f.cell(2, 2).occupied());
    EXPECT_TRUE(f.cellObject(2, 2).getComponent<engine::Collider>()->enabled());
    EXPECT_EQ(f.gm().TilePlaceHolder->childCount(), 1u);
    EXPECT_NE(f.piece(), offered);
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{3}));
    EXPECT_EQ(f.gm().UndoCounter, 1);
    EXPECT_EQ(f.world().store().getInt(kUndoChargesKey, -1), 1);
    EXPECT_EQ(f.gm().UndoUseCounterText->text, "1");
    EXPECT_TRUE(f.gm().DiceNoLenght.empty());
    // The die taken back can be dropped again like any piece.
    f.dropAndWait(2, 2);
    EXPECT_EQ(f.value(2, 2), 3);
}

TEST(Undo, APairComesBackWithTheSameValuesOnTheSameChildrenUnturned) {
    BoardFixture f(2);
    f.settle();
    f.replacePiece({2, 5});
    f.tapPiece();  // a quarter turn: child 0 ends above child 1
    f.dropAndWait(3, 1);
    ASSERT_EQ(f.gm().DiceNoLenght.size(), 1u);
    EXPECT_EQ(f.gm().DiceNoLenght.back(), "2,5,");
    EXPECT_EQ(f.gm().DicPlaceGridParentTileName.back(), "Cell_3_1,Cell_2_1,");
    ASSERT_EQ(f.value(3, 1), 2);
    ASSERT_EQ(f.value(2, 1), 5);

    tapUndo(f);
    f.advance(0.3);
    EXPECT_EQ(f.value(3, 1), 0);
    EXPECT_EQ(f.value(2, 1), 0);
    EXPECT_FALSE(f.cell(3, 1).occupied());
    EXPECT_FALSE(f.cell(2, 1).occupied());
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{2, 5}));
    EXPECT_EQ(f.piece()->euler().z, 0.0f);  // the template's starting orientation
    EXPECT_EQ(f.world().store().getInt(kUndoChargesKey, -1), 1);
}

TEST(Undo, ARecordWhoseDieCollapsedIsDroppedWithoutTakingACharge) {
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "22..."});
    f.settle();
    f.replacePiece({4});
    f.dropAndWait(3, 3);  // record 1: a quiet 4
    f.replacePiece({2});
    f.dropAndWait(0, 2, 3.0);  // record 2: collapses the 2s into a 3
    ASSERT_EQ(f.picture(), (std::vector<std::string>{".....", "...4.", ".....", ".....", "..3.."}));
    ASSERT_EQ(f.gm().DiceNoLenght.size(), 2u);
    engine::Object* offered = f.piece();

    tapUndo(f);
    f.advance(0.3);
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", "...4.", ".....", ".....", "..3.."}));
    EXPECT_EQ(f.gm().UndoCounter, 2);
    EXPECT_EQ(f.world().store().getInt(kUndoChargesKey, -1), 2);
    EXPECT_EQ(f.piece(), offered);
    EXPECT_EQ(f.gm().DiceNoLenght.size(), 1u);

    tapUndo(f);  // the drop before it still stands
    f.advance(0.3);
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "..3.."}));
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{4}));
    EXPECT_EQ(f.gm().UndoCounter, 1);
}

// When, after a drop that completes a group, the press comes: before the hand-over the die still stands
// unchanged (it leaves and the merge never happens); once the collapse has begun, nothing is taken back.
struct Moment {
    const char* what;
    int framesAfterRelease;  // -1: as soon as the collapse has begun
    bool takesBack;
};

class UndoAroundACollapse : public ::testing::TestWithParam<Moment> {};

TEST_P(UndoAroundACollapse, TakesBackOnlyWhileTheDieStandsUnchanged) {
    const Moment& m = GetParam();
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "22..."});
    f.settle();
    f.replacePiece({2});
    ASSERT_TRUE(f.dropAt(0, 2));
    if (m.framesAfterRelease >= 0) f.frames(m.framesAfterRelease);
    else ASSERT_GT(f.framesUntil([&] { return f.cellObject(0, 2).childCount() == 2; }), 0);
    // The press lands on the frame the tap's release is handled in.
    f.rt().touchDown(f.gm().UndoBtn->position());
    f.frames(1);
    f.rt().touchUp(f.gm().UndoBtn->position());
    f.frames(1);
    f.advance(3.0);
    if (m.takesBack) {
        EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "22..."})) << m.what;
        EXPECT_EQ(f.gm().UndoCounter, 1);
        EXPECT_EQ(f.gm().NewSCore, 0);
    } else {
        EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "..3.."})) << m.what;
        EXPECT_EQ(f.gm().UndoCounter, 2);
        EXPECT_EQ(f.gm().NewSCore, 6);
    }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(f.cell(0, c).occupied(), f.value(0, c) != 0) << m.what << " col " << c;
}

INSTANTIATE_TEST_SUITE_P(Moments, UndoAroundACollapse,
                         ::testing::Values(Moment{"before the hand-over", 2, true},
                                           Moment{"while the group collapses", -1, false},
                                           Moment{"after the collapse", 90, false}),
                         [](const auto& info) {
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (ch == ' ' || ch == '-') ch = '_';
                             return n;
                         });

TEST(Undo, TwoPressesTakeBackTwoDropsInReverseOrder) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece({1});
    f.dropAndWait(0, 0);
    f.replacePiece({5});
    f.dropAndWait(4, 4);
    tapUndo(f);
    f.advance(0.3);
    EXPECT_EQ(f.value(4, 4), 0);
    EXPECT_EQ(f.value(0, 0), 1);
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{5}));
    tapUndo(f);
    f.advance(0.3);
    EXPECT_EQ(f.value(0, 0), 0);
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{1}));
    EXPECT_EQ(f.gm().TilePlaceHolder->childCount(), 1u);
    EXPECT_EQ(f.gm().UndoCounter, 0);
}

TEST(Undo, TheLastChargeShowsTheBadgeAndTheNextPressAsksForAVideo) {
    BoardFixture f(1, 1, [](engine::KeyValueStore& s) { s.setInt(kUndoChargesKey, 1); });
    f.settle();
    EXPECT_FALSE(undoBadge(f));
    f.replacePiece({2});
    f.dropAndWait(1, 1);
    f.replacePiece({6});
    f.dropAndWait(5, 5);

    tapUndo(f);
    EXPECT_EQ(f.value(5, 5), 0);
    EXPECT_EQ(f.gm().UndoCounter, 0);
    EXPECT_EQ(f.world().store().getInt(kUndoChargesKey, -1), 0);
    EXPECT_TRUE(f.gm().watchAd_undo);
    EXPECT_TRUE(undoBadge(f));

    // No facade in this build yet: one log line, nothing else.
    f.rt().takeLog();
    tapUndo(f);
    const auto log = f.rt().takeLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("rewarded video requested for undo") != std::string::npos; }),
              1);
    EXPECT_EQ(f.value(1, 1), 2);
    EXPECT_EQ(f.gm().DiceNoLenght.size(), 1u);

    // With a live facade the press goes to it, as an undo request.
    engine::Object& adObj = f.world().createObject("admanager");
    auto& facade = adObj.addComponent<FakeAdFacade>();
    UI_Controller::adFacade(f.world()) = &facade;
    tapUndo(f);
    EXPECT_EQ(facade.requests, (std::vector<int>{1}));
    EXPECT_EQ(f.value(1, 1), 2);

    // The video was watched: one charge, stored, badge gone; the next press undoes again.
    f.gm().CompleteUnod();
    EXPECT_EQ(f.gm().UndoUseCounterText->text, "1");
    EXPECT_EQ(f.world().store().getInt(kUndoChargesKey, -1), 1);
    EXPECT_FALSE(undoBadge(f));
    tapUndo(f);
    EXPECT_EQ(f.value(1, 1), 0);
    EXPECT_EQ(facade.requests.size(), 1u);
    EXPECT_TRUE(undoBadge(f));
}

TEST(Undo, TheButtonIsEnabledExactlyWhileThereIsARecord) {
    BoardFixture f(3);
    f.settle();
    EXPECT_FALSE(undoEnabled(f));
    // A tap on the disabled button does nothing at all.
    tapUndo(f);
    EXPECT_EQ(f.gm().UndoCounter, 2);
    f.replacePiece({3});
    ASSERT_TRUE(f.dropAt(2, 2));
    f.frames(1);
    EXPECT_TRUE(undoEnabled(f));
    f.advance(1.0);
    tapUndo(f);
    EXPECT_FALSE(undoEnabled(f));
}

TEST(Undo, ARestoredGameStartsWithTheButtonDisabled) {
    BoardFixture f(3, 1, [](engine::KeyValueStore& s) { s.setString(savedCellKey(3, 6), "Cell_1_1,4"); });
    EXPECT_EQ(f.value(1, 1), 4);
    f.frames(2);
    EXPECT_TRUE(f.gm().DiceNoLenght.empty());
    EXPECT_FALSE(undoEnabled(f));
    tapUndo(f);
    EXPECT_EQ(f.value(1, 1), 4);
    EXPECT_EQ(f.gm().UndoCounter, 2);
}

TEST(Undo, ChargesUsedUpInAnEarlierGameShowTheBadgeAndAskForAVideo) {
    BoardFixture f(1, 1, [](engine::KeyValueStore& s) { s.setInt(kUndoChargesKey, 0); });
    f.settle();
    EXPECT_TRUE(undoBadge(f));
    f.replacePiece({4});
    f.dropAndWait(3, 3);
    tapUndo(f);
    EXPECT_EQ(f.value(3, 3), 4);
    EXPECT_TRUE(f.world().log().contains("rewarded video requested for undo"));
}

}  // namespace
