#pragma once
// The board scene's undo and power-up controls, added by the board scene's builder with one call: the
// content of the power-up dialog "PowerUpDialogue" (one button per die value 1 to 7, each passing its value
// to PowerButton, and a close button), its "Close" animation, and the actions of the undo and power-up
// buttons beside the holder.
#include "engine/world.h"

class GameManager;

namespace scenes {

/// The die values the dialog offers, in the order of its buttons.
inline constexpr int kPowerUpValues[] = {1, 2, 3, 4, 5, 6, 7};

/// Fills gm.powerUpDialogue (which the scene has made, hidden, with an animator) and binds gm.UndoBtn and
/// gm.powerUpBtn. Logs and does nothing for a piece that is missing.
void addPowerUpDialogue(engine::World& w, GameManager& gm);

/// World centre of the dialog's button for a value (tests and the script driver tap it).
engine::Vec3 powerUpButtonPosition(int value);
engine::Vec3 powerUpCloseButtonPosition();

}  // namespace scenes
