#pragma once
// Marks a dialog: while an object carrying it is shown, AppController::isDialogue is set, and the piece on
// the board ignores touches, so a tap on a dialog button never also grabs the piece behind it.
#include "engine/component.h"

class IsDialogue : public engine::Component {
    ENGINE_COMPONENT(IsDialogue)
public:
    static void bindMethods(engine::MethodTable&) {}
    void onEnable() override;
    /// Also runs when the dialog's scene is unloaded, so the flag never outlives its dialog.
    void onDisable() override;
};
