#pragma once
// Marks a dialog: while an object carrying it is shown, AppController::isDialogue is set, and the piece on
// the board ignores touches, so a tap on a dialog button never also grabs the piece behind it.
//
// Dialogs stack. The one shown last is on top: every widget of it is lifted above every widget of the marked
// dialogs shown before it, for drawing and for touches alike, and the dialogs beneath take no touch (their
// widgets are inert) until the ones above them have gone. So a dialog opened over another ("Pick your die",
// then the pause dialog from the back key) never draws through it, and a tap on it never lands beneath.
// The first dialog shown is not lifted: a dialog alone keeps the layers its scene gave it.
//
// The back key closes the dialog on top (screens/back_key.h): it taps `backButton`, the dialog's own way out,
// or hides the dialog at once when it has none.
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/widgets.h"

class IsDialogue : public engine::Component {
    ENGINE_COMPONENT(IsDialogue)
public:
    static void bindMethods(engine::MethodTable&) {}
    /// What the back key taps while this dialog is on top; empty: the key hides the dialog at once.
    engine::Handle<engine::Button> backButton;

    void onEnable() override;
    /// Also runs when the dialog's scene is unloaded, so the flag never outlives its dialog.
    void onDisable() override;

    /// The run's shown marked dialogs, bottom first.
    struct PerRun {
        std::vector<engine::Handle<IsDialogue>> shown;
    };

private:
    /// Every widget of the dialog's object and its descendants, shown or not (a badge shown later belongs to
    /// the dialog as much as its panel).
    std::vector<engine::Widget*> widgets() const;
    void setInert(bool inert);
    /// What onEnable added to the layers of the dialog's widgets, given back when it is hidden.
    std::vector<engine::Handle<engine::Widget>> lifted_;
    int lift_ = 0;
};
