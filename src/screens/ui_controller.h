#pragma once
// The screen controller of a scene. For now it carries the seven sound effects the board, the dice and the
// menus play at their moments; the screen operations come with the menus.
//
// Every effect is a one-shot on `aduioPlaySourec`, so effects overlap each other instead of cutting each
// other off, and every effect is silent while AppController::isSound (muted) is set.
#include <string>

#include "engine/audio.h"
#include "engine/component.h"

class UI_Controller : public engine::Component {
    ENGINE_COMPONENT(UI_Controller)
public:
    static void bindMethods(engine::MethodTable& t);

    // Sound-effect clips (clip identifiers of the scene's sound bank). They come first in the declaration.
    std::string ClickSound = "click";
    std::string DiceDragSound = "dragback";
    std::string DiceMergedSound = "merge";
    std::string NewDiceSpawnsound = "newdie";
    std::string DicePlacedSound = "placed";
    std::string Dicedesotrysound = "destroy";
    std::string DiceSwipeSound = "swipe";
    /// The source every effect plays on (set in the scene).
    engine::Handle<engine::AudioSource> aduioPlaySourec;

    /// A menu button acts.
    void ClickSoundFun();
    /// The piece is released where it cannot be placed and starts moving back.
    void DiceDragSoundfun();
    /// The piece's dice are placed into board cells.
    void DicePlacedInGridSoundfun();
    /// A pair starts turning by a quarter turn.
    void DiceSwipeSoundFun();
    /// A group starts moving into its merge cell, and again when the final blast collects its dice.
    void DiceMergedSoundFun();
    /// The die of the next value appears in the merge cell.
    void NewDiceSpawnsoundFun();
    /// A merged die leaves the board; at game over, each die of the board flies off.
    void DiceDestoryInGridSoundfun();

private:
    void playEffect(const std::string& clip);
};
