#include "scenes/powerup_dialog.h"

#include "engine/animator.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "game/game_manager.h"
#include "scenes/templates.h"
#include "scenes/ui_kit.h"
#include "screens/is_dialogue.h"
#include "screens/rest_pose.h"

namespace scenes {

namespace {
// The dialog stands over the board, clear of the holder and the two charge buttons below it.
constexpr engine::Vec3 kDialogCentre{0, 0.4f, 0};
constexpr engine::Vec2 kPanelSize{4.8f, 4.4f};
constexpr float kValueButtonSide = 0.9f;
constexpr float kValueButtonGap = 1.05f;
// Values 1 to 4 on the upper row, 5 to 7 centred below them.
constexpr int kUpperRow = 4;
constexpr float kUpperRowY = 0.45f;
constexpr float kLowerRowY = -0.7f;
constexpr engine::Vec3 kCloseLocal{1.95f, 1.75f, 0};

engine::Vec3 valueButtonLocal(int value) {
    const int i = value - 1;
    if (i < kUpperRow) return {(float(i) - 1.5f) * kValueButtonGap, kUpperRowY, 0};
    return {(float(i - kUpperRow) - 1.0f) * kValueButtonGap, kLowerRowY, 0};
}

void bindTap(engine::World& w, const engine::Handle<engine::Object>& button, GameManager& gm, const char* operation) {
    engine::Object* o = button.get();
    auto* b = o ? o->getComponent<engine::Button>() : nullptr;
    if (!b) {
        w.log().error(std::string("board scene: no button for ") + operation);
        return;
    }
    b->bind(gm, operation);
}

}  // namespace

engine::Vec3 powerUpButtonPosition(int value) {
    const engine::Vec3 l = valueButtonLocal(value);
    return {kDialogCentre.x + l.x, kDialogCentre.y + l.y, 0};
}

engine::Vec3 powerUpCloseButtonPosition() {
    return {kDialogCentre.x + kCloseLocal.x, kDialogCentre.y + kCloseLocal.y, 0};
}

void addPowerUpDialogue(engine::World& w, GameManager& gm) {
    bindTap(w, gm.UndoBtn, gm, "UnodButtonFun");
    bindTap(w, gm.powerUpBtn, gm, "OpenPowerUpDialogue_Btn");

    engine::Object* dialog = gm.powerUpDialogue.get();
    if (!dialog) {
        w.log().error("board scene: no power-up dialog to fill");
        return;
    }
    const int top = ui::kDialogLayer + 1;
    dialog->setLocalPosition(kDialogCentre);
    // The dialog's own image is its panel.
    auto* panel = dialog->getComponent<engine::Image>();
    if (!panel) panel = &dialog->addComponent<engine::Image>();
    panel->sprite = "panel";
    panel->size = kPanelSize;
    panel->layer = top;

    // "Close" shrinks it to nothing; "Rest" (with RestPose) shows it at full size each time it opens.
    auto* anim = dialog->getComponent<engine::Animator>();
    if (!anim) anim = &dialog->addComponent<engine::Animator>();
    anim->clips["Close"] = ui::closeClip();
    anim->clips["Rest"] = ui::restClip();
    if (!dialog->getComponent<RestPose>()) dialog->addComponent<RestPose>();
    // While it is shown the piece behind it takes no touches, and neither do the charge buttons.
    if (!dialog->getComponent<IsDialogue>()) dialog->addComponent<IsDialogue>();

    // The shade takes every touch that misses the dialog's own buttons.
    engine::Object& shade = w.createObject("Shade", dialog);
    shade.setLocalPosition({-kDialogCentre.x, -kDialogCentre.y, 0});
    auto& shadeButton = shade.addComponent<engine::Button>();
    shadeButton.sprite = "panel";
    shadeButton.color = {0, 0, 0, 0.55f};
    shadeButton.size = ui::kFullScreen;
    shadeButton.layer = ui::kDialogLayer;

    ui::text(w, "Title", dialog, "Pick your die", {0, 1.6f, 0}, 0.42f, top + 1);
    for (int v : kPowerUpValues) {
        auto& b = ui::button(w, "Value" + std::to_string(v), dialog, dieSprite(v), valueButtonLocal(v),
                             {kValueButtonSide, kValueButtonSide}, top + 1);
        b.bind(gm, "PowerButton", v);
    }
    auto& close = ui::iconButton(w, "CloseButton", dialog, "icon.back", kCloseLocal, 0.7f, top + 2);
    close.bind(gm, "ClosePowerDialogue");
    dialog->getComponent<IsDialogue>()->backButton = &close;
}

}  // namespace scenes
