#include "scenes/pause_dialog.h"

#include "engine/animator.h"
#include "engine/object.h"
#include "game/game_manager.h"
#include "scenes/ui_kit.h"
#include "screens/camera_multi_resolution.h"
#include "screens/is_dialogue.h"
#include "screens/ui_controller.h"

namespace scenes {

namespace {

engine::Object* childNamed(engine::Object* parent, const char* name) {
    return parent ? parent->findChild(name) : nullptr;
}

/// Binds a button of the scene that has no action yet (a button someone already bound is left alone).
void bindIfFree(engine::Object* o, UI_Controller& ui, const char* operation, const engine::Arg& arg = {}) {
    if (!o) return;
    auto* b = o->getComponent<engine::Button>();
    if (b && b->onClick.empty()) b->bind(ui, operation, arg);
}

void fillPauseDialog(engine::World& w, engine::Object& pause, UI_Controller& ui) {
    const int top = ui::kDialogLayer + 1;
    const engine::Handle<engine::Object> self(pause);
    ui::makeDialog(w, pause);
    // The scene's own picture on the dialog becomes its panel.
    auto* panel = pause.getComponent<engine::Image>();
    if (!panel) panel = &pause.addComponent<engine::Image>();
    panel->sprite = "panel";
    panel->size = {4.6f, 5.6f};
    panel->layer = top;
    ui::text(w, "Title", &pause, "Paused", {0, 2.1f, 0}, 0.5f, top + 1);
    struct Row {
        const char* name;
        const char* icon;
        const char* label;
        const char* operation;
        float y;
    };
    const Row rows[] = {{"ResumeButton", "icon.play", "Resume", "PauseDb_Close", 1.0f},
                        {"RestartButton", "icon.replay", "Restart", "PauseDB_AskRestart", -0.15f},
                        {"HomeButton", "icon.home", "Home", "PauseDB_Home", -1.3f}};
    for (const Row& r : rows) {
        auto& b = ui::button(w, r.name, &pause, "button", {0, r.y, 0}, {3.4f, 0.9f}, top + 1, r.label, 0.4f);
        ui::image(w, "Icon", &b.gameObject(), r.icon, {-1.25f, 0, 0}, {0.55f, 0.55f}, top + 2);
        // The dialog's buttons hand the dialog itself over: its animator plays their "Close".
        b.bind(ui, r.operation, self);
    }
    ui::soundSwitch(w, &pause, {0, -2.25f, 0}, top + 1);
}

/// The question a restart asks when the game has points: shown over the pause dialog, Restart or Cancel
/// (also the back key). Its words are written when it is asked.
void addRestartQuestion(engine::World& w, UI_Controller& ui) {
    const int top = ui::kDialogLayer + 1;
    engine::Object& ask = w.createObject("RestartConfirmDB");
    ui::makeDialog(w, ask);
    ui::image(w, "Panel", &ask, "panel", {0, 0, 0}, {4.6f, 3.6f}, top);
    ui::text(w, "Title", &ask, "Restart?", {0, 1.05f, 0}, 0.46f, top + 1);
    ui.restartConfirmLine1 = &ui::text(w, "Line1", &ask, "", {0, 0.35f, 0}, 0.26f, top + 1);
    ui.restartConfirmLine2 = &ui::text(w, "Line2", &ask, "", {0, -0.05f, 0}, 0.26f, top + 1);
    auto& restart = ui::button(w, "ConfirmRestartButton", &ask, "button", {0.95f, -0.95f, 0}, {1.7f, 0.75f},
                               top + 1, "Restart", 0.32f);
    restart.bind(ui, "RestartConfirmed");
    auto& cancel = ui::button(w, "CancelRestartButton", &ask, "button", {-0.95f, -0.95f, 0}, {1.7f, 0.75f},
                              top + 1, "Cancel", 0.32f);
    cancel.bind(ui, "DeActiveDB", engine::Handle<engine::Object>(ask));
    ask.getComponent<IsDialogue>()->backButton = &cancel;
    ask.setActive(false);
    ui.restartConfirmDb = &ask;
}

}  // namespace

void addPauseMenu(engine::World& w, UI_Controller& ui, GameManager* gm, engine::CanvasScaler* canvas1,
                  engine::CanvasScaler* canvas2) {
    ui::musicPlayer(w);
    ui::messageToast(w);

    engine::Object* pause = gm ? gm->PauseDB.get() : nullptr;
    if (!pause) pause = &w.createObject("PauseDB");
    pause->setActive(false);  // hidden until the pause button or the back key shows it
    fillPauseDialog(w, *pause, ui);
    addRestartQuestion(w, ui);
    const engine::Handle<engine::Object> pauseHandle(*pause);

    // The pause button is the board scene's own, laid out with its top bar.
    engine::Object* pauseButton = w.findIncludingInactive("PauseBtn");
    if (pauseButton && pauseButton->getComponent<engine::Button>())
        bindIfFree(pauseButton, ui, "ActiveDB", pauseHandle);
    else
        w.log().error("board scene: no pause button \"PauseBtn\"; the pause dialog opens with the back key only");

    ui.IsMainMenue = false;
    ui.pauseDb = pauseHandle;
    if (gm) {
        ui.gameManagerScr = gm;
        gm->PauseDB = pauseHandle;
        if (engine::Object* over = gm->GameOverDB.get()) {
            // Its home and restart buttons fire "Close" on it before the scene is replaced.
            auto* anim = over->getComponent<engine::Animator>();
            if (!anim) anim = &over->addComponent<engine::Animator>();
            if (!anim->clips.count("Close")) anim->clips["Close"] = ui::closeClip();
            bindIfFree(childNamed(over, "ReplayBtn"), ui, "ReplayGame");
            bindIfFree(childNamed(over, "HomeBtn"), ui, "GotoHome");
        }
        // The board's other dialogs also keep the piece from taking touches while they are shown.
        for (engine::Object* d : {gm->GameOverDB.get(), gm->powerUpDialogue.get()})
            if (d && !d->getComponent<IsDialogue>()) d->addComponent<IsDialogue>();
        // A finished game cannot be resumed: the back key leaves its dialog by the home button.
        if (engine::Object* over = gm->GameOverDB.get())
            if (engine::Object* home = childNamed(over, "HomeBtn"))
                over->getComponent<IsDialogue>()->backButton = home->getComponent<engine::Button>();
    }

    engine::Object& fit = w.createObject("ScreenFit");
    auto& cam = fit.addComponent<CameraMultiResolution>();
    cam.IsGamePlayScreen = true;
    cam.canvas1 = canvas1;
    cam.canvas2 = canvas2;
}

}  // namespace scenes
