// The piece through touches: drag threshold, following the finger, clamping, highlights, the turn, the glide
// back and the drop with its records.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/particles.h"
#include "board/board_fixture.h"

using boardtest::BoardFixture;
using engine::Vec3;

namespace {

DiceCellsParent& parentOf(engine::Object* piece) { return *piece->getComponent<DiceCellsParent>(); }
DiceCells& dieOf(engine::Object* piece, size_t i) { return *piece->child(i)->getComponent<DiceCells>(); }

TEST(Piece, FollowsTheFingerOnlyPastTheThresholdAndHeldAboveIt) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece({2});
    engine::Object* p = f.piece();
    const Vec3 start = p->position();
    f.rt().touchDown(start);
    f.frames(1);
    f.rt().touchMove({start.x + 0.12f, start.y, 0});
    f.frames(1);
    EXPECT_EQ(p->position(), start) << "a move of 0.12 is a finger's wobble, not a drag";
    f.rt().touchMove({start.x + 0.5f, start.y + 1.0f, 0});
    f.frames(1);
    EXPECT_NEAR(p->position().x, start.x + 0.5f, 1e-5);
    EXPECT_NEAR(p->position().y, start.y + 1.0f + 1.2f, 1e-5);
    EXPECT_TRUE(p->child(0)->getComponent<engine::Collider>()->enabled()) << "dice areas are on while dragged";
    f.rt().touchUp({start.x + 0.5f, start.y + 1.0f, 0});
    f.frames(1);
}

TEST(Piece, StopsAtTheEdgesOfTheDragBox) {
    struct Case {
        Vec3 finger;
        float x, y;
    };
    const Case cases[] = {{{9, 0, 0}, 3, 1.2f}, {{-9, -20, 0}, -3, -5}, {{1, 9, 0}, 1, 5}};
    for (const auto& c : cases) {
        BoardFixture f(1);
        f.settle();
        engine::Object* p = f.piece();
        const Vec3 start = p->position();
        f.rt().touchDown(start);
        f.frames(1);
        f.rt().touchMove(c.finger);
        f.frames(2);
        EXPECT_FLOAT_EQ(p->position().x, c.x);
        EXPECT_FLOAT_EQ(p->position().y, c.y);
        f.rt().touchUp(c.finger);
        f.frames(1);
    }
}

TEST(Piece, TappedSingleDieGlidesBackWithTheReturnSoundAndNeverTurns) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece({2});
    engine::Object* p = f.piece();
    const int before = f.plays("dragback");
    f.tapPiece();
    EXPECT_EQ(f.plays("dragback"), before + 1);
    EXPECT_EQ(f.plays("swipe"), 0);
    EXPECT_EQ(p->euler().z, 0);
    EXPECT_EQ(p->localPosition(), Vec3(0, 0, -1));
}

TEST(Piece, TappedPairTurnsClockwiseInSixFifteenDegreeFramesWithUprightFaces) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece({1, 2});
    engine::Object* p = f.piece();
    const Vec3 at = p->position();
    f.rt().touchDown(at);
    f.frames(1);
    f.rt().touchUp(at);
    std::vector<float> angles;
    for (int i = 0; i < 8; ++i) {
        f.frames(1);
        angles.push_back(p->euler().z);
        EXPECT_EQ(p->child(0)->euler().z, 0) << "faces stay upright";
        EXPECT_EQ(p->child(1)->euler().z, 0);
    }
    EXPECT_EQ(angles, (std::vector<float>{-15, -30, -45, -60, -75, -90, -90, -90}));
    EXPECT_FALSE(parentOf(p).IsRotateFound);
    EXPECT_EQ(f.plays("swipe"), 1);
    // Turned clockwise: child 0, which was on the left, is now on top.
    EXPECT_GT(p->child(0)->position().y, p->child(1)->position().y);
    EXPECT_NEAR(p->child(0)->position().x, p->child(1)->position().x, 1e-4);
}

// A finger never lets go exactly where it touched: a tap whose finger wanders a few pixels and lets go on the
// piece still turns a pair. Leaving the slop (about 8 density-independent pixels) makes it a drag.
TEST(Piece, ATapThatWobblesWithinTheSlopAndEndsOnThePieceTurnsAPair) {
    struct Case {
        const char* what;
        float downX;     ///< where the finger touches, from the piece's centre
        float wobble;    ///< how far it wanders (and lets go there) from where it touched
        bool turns;
    } cases[] = {
        {"still", 0, 0, true},
        {"7 pixels of a 540 x 960 window", 0, 0.085f, true},
        {"just inside the slop", 0, 0.14f, true},
        {"out of the slop: a drag", 0, 0.2f, false},
        {"inside the slop, but let go beside the piece", 1.1f, 0.14f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardFixture f(1);
        f.settle();
        f.replacePiece({1, 2});
        engine::Object* p = f.piece();
        const Vec3 at{p->position().x + c.downX, p->position().y, 0};
        f.rt().touchDown(at);
        f.frames(1);
        const Vec3 off{at.x + 0.8f * c.wobble, at.y + 0.6f * c.wobble, 0};
        f.rt().touchMove(off);
        f.frames(1);
        f.rt().touchUp(off);
        f.frames(10);
        EXPECT_EQ(p->euler().z, c.turns ? -90 : 0);
        EXPECT_EQ(f.plays("swipe"), c.turns ? 1 : 0);
        EXPECT_EQ(f.plays("dragback"), c.turns ? 0 : 1);
    }
}

TEST(Piece, ASecondTapDuringATurnIsIgnored) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece({1, 2});
    engine::Object* p = f.piece();
    const Vec3 at = p->position();
    f.rt().tap(at);  // turn starts on the frame of the release
    f.rt().tap(at);  // released two frames later, while turning
    f.frames(10);
    EXPECT_EQ(p->euler().z, -90);
    EXPECT_EQ(f.plays("swipe"), 1);
    f.rt().tap(at);
    f.frames(10);
    EXPECT_EQ(p->euler().z, -180) << "a tap after the turn turns again from where it stands";
}

TEST(Piece, PairReleasedBackOverTheHolderGlidesBackInsteadOfTurning) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece({1, 2});
    engine::Object* p = f.piece();
    const Vec3 start = p->position();
    f.rt().touchDown(start);
    f.frames(1);
    // Dragged a little (still over the holder, below the board), then the finger goes back exactly to where
    // it touched down: the piece follows it back, held above it, and is released off its rest place.
    f.rt().touchMove({start.x + 0.3f, start.y - 0.9f, 0});
    f.frames(2);
    EXPECT_NE(p->localPosition().x, 0);
    f.rt().touchMove(start);
    f.frames(2);
    f.rt().touchUp(start);
    f.frames(1);
    EXPECT_TRUE(parentOf(p).moveBack);
    EXPECT_EQ(f.plays("dragback"), 1);
    EXPECT_FALSE(p->child(0)->getComponent<engine::Collider>()->enabled()) << "areas off while it returns";
    f.frames(60);
    EXPECT_EQ(p->localPosition(), Vec3(0, 0, -1));
    EXPECT_FALSE(parentOf(p).moveBack);
    EXPECT_EQ(p->euler().z, 0);
    EXPECT_EQ(f.plays("swipe"), 0);
}

TEST(Piece, PairOverAFreeAndAnOccupiedCellGlidesBackAndRecordsNothing) {
    BoardFixture f(1);
    f.placeDie(2, 3, 5);
    f.settle();
    f.replacePiece({1, 2});
    ASSERT_TRUE(f.dropAt(2, 2));  // child 1 would land on the occupied (2,3)
    engine::Object* p = f.piece();
    EXPECT_TRUE(parentOf(p).moveBack);
    EXPECT_EQ(p->childCount(), 2u);
    EXPECT_TRUE(f.gm().DiceNoLenght.empty());
    EXPECT_TRUE(f.gm().DicPlaceGridParentTileName.empty());
    EXPECT_EQ(f.value(2, 2), 0);
}

TEST(Piece, HighlightsComeOnOnlyWhileEveryDieIsOverAFreeCell) {
    BoardFixture f(3);
    f.settle();
    f.replacePiece({1, 2});
    engine::Object* p = f.piece();
    auto& d0 = dieOf(p, 0);
    auto& d1 = dieOf(p, 1);
    const Vec3 start = p->position();
    const float sp = scenes::cellSpacing(3);
    // Child 1 over cell (2,0), child 0 off the board to its left.
    const Vec3 c20 = f.cellCentre(2, 0);
    const Vec3 finger1{c20.x - sp / 2, c20.y - 1.2f, 0};
    f.rt().touchDown(start);
    f.frames(1);
    f.rt().touchMove(finger1);
    f.frames(3);
    EXPECT_TRUE(d1.ColidGridCell == &f.cellObject(2, 0));
    EXPECT_FALSE(d0.ColidGridCell);
    EXPECT_FALSE(f.cell(2, 0).highlightShown()) << "one die over nothing: no highlight";
    // One cell to the right: child 1 reaches (2,1), child 0 enters (2,0). The second die lights its own
    // cell in the first overlap step, the first die's cell lights in the next.
    f.rt().touchMove({finger1.x + sp, finger1.y, 0});
    f.frames(1);  // the piece moves
    f.frames(1);  // overlap step at the new place
    EXPECT_TRUE(f.cell(2, 1).highlightShown());
    EXPECT_FALSE(f.cell(2, 0).highlightShown());
    f.frames(1);
    EXPECT_TRUE(f.cell(2, 0).highlightShown());
    EXPECT_TRUE(d0.ColidGridCell == &f.cellObject(2, 0));
    EXPECT_TRUE(d1.ColidGridCell == &f.cellObject(2, 1));
    // Up by half a cell and a bit: both dice leave their cells for the gap between rows... and the
    // highlights of the cells they left go off.
    f.rt().touchMove({finger1.x + sp, finger1.y + sp * 0.5f, 0});
    f.frames(2);
    EXPECT_FALSE(f.cell(2, 0).highlightShown());
    EXPECT_FALSE(f.cell(2, 1).highlightShown());
    f.rt().touchUp({finger1.x + sp, finger1.y + sp * 0.5f, 0});
    f.frames(1);
}

TEST(Piece, ADieOverAnOccupiedCellGetsNoTargetAndLightsNothing) {
    BoardFixture f(3);
    f.placeDie(2, 2, 4);
    f.settle();
    f.replacePiece({1});
    engine::Object* p = f.piece();
    const Vec3 c = f.cellCentre(2, 2);
    f.rt().touchDown(p->position());
    f.frames(1);
    f.rt().touchMove({c.x, c.y - 1.2f, 0});
    f.frames(3);
    EXPECT_FALSE(dieOf(p, 0).ColidGridCell);
    EXPECT_FALSE(f.cell(2, 2).highlightShown());
    f.rt().touchUp({c.x, c.y - 1.2f, 0});
    f.frames(1);
    EXPECT_TRUE(parentOf(p).moveBack);
}

TEST(Piece, DropOfAPairRecordsValuesAndCellNamesAndHandsOverAfterPointThreeSeconds) {
    BoardFixture f(3);
    f.settle();
    f.replacePiece({3, 5});
    engine::Handle<engine::Object> p = f.piece();
    ASSERT_TRUE(f.dropAt(1, 2));
    EXPECT_EQ(f.plays("placed"), 1);
    ASSERT_EQ(f.gm().DiceNoLenght.size(), 1u);
    EXPECT_EQ(f.gm().DiceNoLenght.back(), "3,5,");
    EXPECT_EQ(f.gm().DicPlaceGridParentTileName.back(), "Cell_1_2,Cell_1_3,");
    EXPECT_EQ(f.gm().CurrentPlaceDiceInGridCellList.size(), 2u);
    EXPECT_TRUE(f.cell(1, 2).occupied());
    EXPECT_TRUE(f.cell(1, 3).occupied());
    EXPECT_FALSE(f.cell(1, 2).highlightShown());
    EXPECT_EQ(p->childCount(), 0u) << "the dice are the cells' children now";
    DiceCells* landed = f.die(1, 2);
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->gameObject().getComponent<engine::Collider>(), nullptr) << "its overlap area is gone";
    EXPECT_TRUE(landed->IsMePlaceOnParentPos);
    // The die settles into the centre of its cell at scale 0.9 within 0.2 s of frame time.
    f.frames(13);
    EXPECT_FALSE(landed->IsMePlaceOnParentPos);
    EXPECT_EQ(landed->gameObject().localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(landed->gameObject().localScale(), Vec3(0.9f, 0.9f, 0.9f));
    // The empty piece stays until the hand-over 0.3 s after the drop, then goes.
    f.frames(4);
    EXPECT_TRUE(p);
    f.frames(1);
    EXPECT_FALSE(p);
    EXPECT_TRUE(f.gm().CurrentPlaceDiceInGridCellList.empty()) << "no collapse: both tested, list emptied";
}

TEST(Piece, TurnedPairDropsVertically) {
    BoardFixture f(3);
    f.settle();
    f.replacePiece({2, 4});
    f.tapPiece();
    ASSERT_TRUE(f.dropAt(2, 1));  // child 0 on top after the turn
    f.advance(0.5);
    EXPECT_EQ(f.value(2, 1), 2);
    EXPECT_EQ(f.value(1, 1), 4);
    EXPECT_EQ(f.die(1, 1)->gameObject().euler().z, 0) << "the face is upright on the board";
}

TEST(Piece, DroppedSevenStartsItsGlowAtOnce) {
    BoardFixture f(3);
    f.settle();
    f.replacePiece({7});
    ASSERT_TRUE(f.dropAt(0, 0));
    DiceCells* seven = f.die(0, 0);
    ASSERT_NE(seven, nullptr);
    ASSERT_EQ(seven->gameObject().childCount(), 1u);
    auto* glow = seven->gameObject().child(0)->getComponent<engine::ParticleEffect>();
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->isPlaying());
}

TEST(Piece, IgnoresTouchesWhileADialogIsShown) {
    BoardFixture f(1);
    f.settle();
    engine::Object* p = f.piece();
    const Vec3 start = p->position();
    AppController::of(f.world()).isDialogue = true;
    f.rt().touchDown(start);
    f.frames(1);
    f.rt().touchMove({start.x + 1, start.y + 2, 0});
    f.frames(2);
    EXPECT_EQ(p->position(), start);
    EXPECT_FALSE(parentOf(p).isMouseDown);
    f.rt().touchUp({start.x + 1, start.y + 2, 0});
    f.frames(1);
    EXPECT_EQ(f.plays("dragback"), 0);
    // A touch that began before the dialog keeps the piece following the finger until a release with no
    // dialog open.
    AppController::of(f.world()).isDialogue = false;
    f.rt().touchDown(start);
    f.frames(1);
    AppController::of(f.world()).isDialogue = true;
    f.rt().touchMove({start.x + 1, start.y, 0});
    f.frames(1);
    f.rt().touchUp({start.x + 1, start.y, 0});
    f.frames(1);
    EXPECT_TRUE(parentOf(p).isMouseDown);
}

}  // namespace
