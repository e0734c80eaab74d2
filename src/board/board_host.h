#pragma once
// What the board's components (cells, dice, the piece) need of the game controller, and nothing more. The
// controller of the board scene (GameManager, on the object "GameManger") implements it; board code includes
// this seam, never the controller, so the board does not depend on the game layer above it.
#include <string>
#include <vector>

#include "board/board_model.h"
#include "engine/component.h"
#include "engine/world.h"

class DiceCells;

class BoardHost : public engine::Component {
public:
    // --- the board ---
    /// The active board as the rules see it now; `dice`, when given, gets the die each cell's entry was read
    /// from (null where BoardModel::die is not a die), so a rule's answer can be turned into dice at once.
    virtual BoardModel boardModel(std::vector<DiceCells*>* dice = nullptr) const = 0;

    // --- a drop ---
    /// The dice of the latest drop, in the piece's child order, until their merge tests are done with.
    virtual std::vector<engine::Handle<DiceCells>>& placedDice() = 0;
    /// Keeps the undo record of a drop: the dice values and their target cells, in the same order.
    virtual void recordDrop(const std::vector<int>& values, const std::vector<std::string>& cellNames) = 0;
    /// The hand-over from a drop to the merge tests (DiceNo: the entry of placedDice to test first).
    virtual bool PlaceDiceCall_DiceMergedDice_Fun(int DiceNo) = 0;

    // --- a collapse ---
    /// Makes the die of the next value in the merge cell (values up to 6), or null.
    virtual engine::Object* NextDiceInit_AfterMerged(int CurrentMerdgedDiceNo, engine::Object* MergedCallGridCell) = 0;
    /// Makes the final die in the merge cell (a collapse of 7s), or null.
    virtual engine::Object* initFinalDice(engine::Object* MergedCallGridCell) = 0;
    /// Tests the second die of the latest drop on its own.
    virtual void InvokeToMergedSecondDice() = 0;
    /// Adds points to the score, counted up one by one on the controller. `chainStep` is the collapse's step
    /// in its chain (1: found by a drop's test; n + 1: found by re-testing the die step n made; a blast is 1)
    /// and `where` the merge cell: from step 2 on, the controller calls the chain out there.
    virtual void countUpScore(int points, int chainStep, engine::Vec3 where) = 0;
    /// Offers the next piece if none is on offer.
    virtual void requestPieceIfHolderEmpty() = 0;

    // --- what a die needs ---
    /// Where removed dice fly, or null.
    virtual engine::Object* removedDiceCorner() const = 0;
    /// The lasting effect of a 7, for dice whose template has none.
    virtual const engine::Template& sevenEffect() const = 0;
};
