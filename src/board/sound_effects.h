#pragma once
// The seven sound effects of the game, as the board, the dice, the game controller and the menus play them.
// The screen controller (UI_Controller, on the object "UIManager") implements them; the board and the game
// include this seam, not the screen controller, so they do not depend on the screens above them.
#include "engine/component.h"

class SoundEffects : public engine::Component {
public:
    /// A menu button acts.
    virtual void ClickSoundFun() = 0;
    /// The piece is released where it cannot be placed and starts moving back.
    virtual void DiceDragSoundfun() = 0;
    /// The piece's dice are placed into board cells.
    virtual void DicePlacedInGridSoundfun() = 0;
    /// A pair starts turning by a quarter turn.
    virtual void DiceSwipeSoundFun() = 0;
    /// A group starts moving into its merge cell, and again when the final blast collects its dice.
    virtual void DiceMergedSoundFun() = 0;
    /// A group of a chain's step 2 or later starts moving into its merge cell: the merge sound, pitched
    /// higher the further the chain has gone.
    virtual void DiceChainMergedSoundFun(int chainStep) = 0;
    /// The die of the next value appears in the merge cell.
    virtual void NewDiceSpawnsoundFun() = 0;
    /// A merged die leaves the board; at game over, each die of the board flies off.
    virtual void DiceDestoryInGridSoundfun() = 0;
};
