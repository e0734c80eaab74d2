// The power-up die: the player swaps the offered piece for a single die of a chosen value. The power-up
// button opens a dialog with one button per value; a choice closes the dialog (0 s), replaces the piece
// (0.7 s) and hides the dialog (1.2 s); the die shows its value 0.1 s after it is made.
//
// Charges live under "PowerUpCounter", written at every change: a charge taken is stored when the die is
// chosen (and given back, stored again, when the game ends before the swap). With none left the button asks
// for a rewarded video instead. A watched video gives one charge, stored at once (CompleteReward), so a charge
// won and not used is still there when the board scene is created again.
#include "engine/animator.h"
#include "engine/object.h"
#include "game/game_manager.h"
#include "game/game_recorder.h"
#include "game/store_codec.h"
#include "seams/ad_seam.h"
#include "seams/app_controller.h"
#include "seams/toast_seam.h"

using engine::Object;

namespace {

void showBadge(const engine::Handle<Object>& button, bool on) {
    if (Object* b = button.get())
        if (Object* badge = b->child(1)) badge->setActive(on);
}

void fireClose(const engine::Handle<Object>& dialog) {
    if (Object* d = dialog.get())
        if (auto* anim = d->getComponent<engine::Animator>()) anim->setTrigger("Close");
}

}  // namespace

void GameManager::OpenPowerUpDialogue_Btn() {
    // While a dialog is up, or still closing, the board's controls do not act (the piece does not either).
    if (AppController::of(world()).isDialogue) return;
    if (gameEnding) return;  // nothing to swap on a board that is being cleared
    if (watchAd_powerUp) {
        requestRewardedVideo(0);
        return;
    }
    if (powerUpCounter > 0) {
        reportEvent("PowerUp_Dialogue Opened");
        if (Object* d = powerUpDialogue.get()) d->setActive(true);
        return;
    }
    watchAd_powerUp = true;
    showBadge(powerUpBtn, true);
}

void GameManager::PowerButton(int DiceNumber) {
    if (DiceNumber < 1 || DiceNumber > kHighestDieValue) {
        world().log().error("power-up: no die of value " + std::to_string(DiceNumber) + "; nothing taken");
        return;
    }
    // One choice per opening: a second tap while the dialog shrinks would take a second charge for the same
    // swap.
    if (isInvoking("OpenPowerUpDB")) return;
    // The dialog was open when the game's last fit test failed: there is nothing left to swap, so the choice
    // only closes the dialog, as its close button would, and takes no charge.
    if (gameEnding) {
        if (!isInvoking("ClosePowerDB")) ClosePowerDialogue();
        return;
    }
    if (powerUpCounter > 0) {
        diceNum = DiceNumber;
        fireClose(powerUpDialogue);
        invoke("OpenPowerUpDB", 0.7);
        powerUpCounter = powerUpCounter - 1;
        world().store().setInt(kPowerUpChargesKey, powerUpCounter);
        if (auto* t = powerUpCounterText.get()) t->text = std::to_string(powerUpCounter);
        if (powerUpCounter > 0) return;
    }
    watchAd_powerUp = true;
    showBadge(powerUpBtn, true);
}

void GameManager::OpenPowerUpDB() {
    if (gameEnding) {
        // Chosen just before the game's last fit test failed: no swap comes, so the charge it took comes back
        // (stored as a use would store it), and the badge goes with it.
        powerUpCounter = powerUpCounter + 1;
        world().store().setInt(kPowerUpChargesKey, powerUpCounter);
        if (auto* t = powerUpCounterText.get()) t->text = std::to_string(powerUpCounter);
        if (powerUpCounter > 0) {
            watchAd_powerUp = false;
            showBadge(powerUpBtn, false);
        }
    } else {
        SpawnSinglePowersUpDice({diceNum});
        // The charge was stored when the die was chosen; the die it bought is saved now, with the board, so
        // no moment leaves the store with the charge spent and the die lost.
        SaveGamePlayValue();
    }
    invoke("ClosePowerDB", 0.5);
}

void GameManager::SpawnSinglePowersUpDice(const std::vector<int>& Pr_DiceNumberslist) {
    // Every child of the holder is a piece on offer; all of them go (two replacements within one frame
    // would otherwise leave the first one's piece behind, as destruction waits for the end of the frame).
    if (Object* holder = TilePlaceHolder.get())
        for (Object* piece : holder->children())
            if (!piece->destroying()) world().destroy(piece);
    SpawnDiceNumberlist = Pr_DiceNumberslist;
    DiceInit_ToSpawnFun();
}

void GameManager::ClosePowerDB() {
    if (Object* d = powerUpDialogue.get()) d->setActive(false);
}

void GameManager::ClosePowerDialogue() {
    fireClose(powerUpDialogue);
    invoke("ClosePowerDB", 1.0);
}

void GameManager::CompleteReward() {
    recordReward(*this, 0);
    // Stored at once, as the undo reward is: the player watched a video for this charge, and a board made
    // again before it is used must still offer it.
    powerUpCounter = 1;
    watchAd_powerUp = false;
    world().store().setInt(kPowerUpChargesKey, 1);
    if (auto* t = powerUpCounterText.get()) t->text = std::to_string(powerUpCounter);
    showBadge(powerUpBtn, false);
}

void GameManager::CloseTextwithDelay_PowerUp() {
    if (Object* b = powerUpBtn.get())
        if (Object* badge = b->child(2)) badge->setActive(false);
}

void GameManager::requestRewardedVideo(int purpose) {
    // Without a registered facade (the advertising is not in this build, or it is gone) nothing can be shown.
    engine::Component* facade = AdSeam::facadeOf(world()).get();
    const char* what = purpose == 1 ? "undo" : "power-up";
    if (!facade || facade->destroying()) {
        world().log().info(std::string("rewarded video requested for ") + what + ": no ad facade, nothing shown");
        ToastSeam::show(world(), kNoVideoWords);
        return;
    }
    facade->callMethod("ShowRewardedVideAdGeneric", purpose);
}
