/*
 * Spins a final die on a fixture board and reads its RotationScript directly. The first test
 * follows the die frame by frame until it is gone and the board is empty; the second slows world
 * time to see what drives timerz.
 */
#include <gtest/gtest.h>

#include "board/board_fixture.h"

using boardtest::BoardFixture;

namespace {

TEST(FinalDieSpin, SpeedChangesOnTheSixteenthFrameAndTheBlastComesOnTheHundredEleventh) {
    BoardFixture f(3);
    f.placeBoard({".....", "..1..", ".2.3.", "..4..", "....."});  // around the free cell (2,2)
    f.settle();
    engine::Handle<engine::Object> die = f.gm().initFinalDice(&f.cellObject(2, 2));
    ASSERT_TRUE(die);
    // Occupied beforehand, so the last check shows that the blast frees the cell.
    f.cell(2, 2).markOccupied();
    auto* spin = die->getComponent<RotationScript>();
    ASSERT_GT(f.framesUntil([&] { return spin->ImRoted; }, 60), 0);
    EXPECT_EQ(spin->timerz, 0.0f);
    int frame = 0;
    std::vector<float> speeds;
    float angle = die->localEuler().z;
    while (die && frame < 200) {
        f.frames(1);
        ++frame;
        // The frame that removes the die is counted but records no speed, and spin would dangle
        // from here on.
        if (!die) break;
        speeds.push_back(spin->speedRotate);
        // Turned by speed x frame time, counter-clockwise.
        EXPECT_NEAR(die->localEuler().z - angle, spin->speedRotate / 60.0f, 1e-2);
        angle = die->localEuler().z;
    }
    ASSERT_GE(speeds.size(), 16u);
    EXPECT_EQ(speeds[14], 1600);
    EXPECT_EQ(speeds[15], 1900);
    EXPECT_EQ(frame, 111) << "blast and removal in the 111th frame of the spin";
    EXPECT_EQ(f.picture(), (std::vector<std::string>{".....", ".....", ".....", ".....", "....."}));
    EXPECT_FALSE(f.cell(2, 2).occupied());
}

TEST(FinalDieSpin, TheTimerStepsPerFrameNotByFrameTime) {
    BoardFixture f(3);
    f.settle();
    engine::Handle<engine::Object> die = f.gm().initFinalDice(&f.cellObject(0, 0));
    auto* spin = die->getComponent<RotationScript>();
    spin->ImRoted = true;
    f.world().setTimeScale(0.5f);
    f.frames(10);
    // Ten frames give 0.2, so 0.02 per frame; scaled frame time would give about 0.083.
    EXPECT_NEAR(spin->timerz, 0.2f, 1e-5);
    f.world().setTimeScale(1);
}

}  // namespace
