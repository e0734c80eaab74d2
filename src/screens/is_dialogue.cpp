#include "screens/is_dialogue.h"

#include "screens/app_controller.h"

// Dialogs can be shown over each other (the pause dialog over the game-over dialog): the flag stays set until
// the last marked dialog has gone, so hiding one never frees the piece behind another.
void IsDialogue::onEnable() {
    AppController& app = AppController::of(world());
    ++app.dialoguesShown;
    app.isDialogue = true;
}

void IsDialogue::onDisable() {
    AppController& app = AppController::of(world());
    if (app.dialoguesShown > 0) --app.dialoguesShown;
    app.isDialogue = app.dialoguesShown > 0;
}
