#include "screens/ui_controller.h"

#include "screens/app_controller.h"

void UI_Controller::bindMethods(engine::MethodTable& t) {
    t.add("ClickSoundFun", &UI_Controller::ClickSoundFun);
    t.add("DiceDragSoundfun", &UI_Controller::DiceDragSoundfun);
    t.add("DicePlacedInGridSoundfun", &UI_Controller::DicePlacedInGridSoundfun);
    t.add("DiceSwipeSoundFun", &UI_Controller::DiceSwipeSoundFun);
    t.add("DiceMergedSoundFun", &UI_Controller::DiceMergedSoundFun);
    t.add("NewDiceSpawnsoundFun", &UI_Controller::NewDiceSpawnsoundFun);
    t.add("DiceDestoryInGridSoundfun", &UI_Controller::DiceDestoryInGridSoundfun);
}

void UI_Controller::playEffect(const std::string& clip) {
    if (AppController::isSound) return;  // muted
    // A scene without a source simply has no effects; that is scene data, not a run-time failure.
    if (auto* src = aduioPlaySourec.get()) src->playOneShot(clip);
}

void UI_Controller::ClickSoundFun() { playEffect(ClickSound); }
void UI_Controller::DiceDragSoundfun() { playEffect(DiceDragSound); }
void UI_Controller::DicePlacedInGridSoundfun() { playEffect(DicePlacedSound); }
void UI_Controller::DiceSwipeSoundFun() { playEffect(DiceSwipeSound); }
void UI_Controller::DiceMergedSoundFun() { playEffect(DiceMergedSound); }
void UI_Controller::NewDiceSpawnsoundFun() { playEffect(NewDiceSpawnsound); }
void UI_Controller::DiceDestoryInGridSoundfun() { playEffect(Dicedesotrysound); }
