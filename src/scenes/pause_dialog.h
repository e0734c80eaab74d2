#pragma once
// The board scene's screen controls, added by the board scene's builder with one call at its end: the
// pause dialog (resume, restart, home and the mute switch) and the pause button, the game-over dialog's
// home and restart buttons, the music player and the screen fitting of the board screen. It also wires
// the screen controller for the board (IsMainMenue clear, pauseDb, gameManagerScr).
//
// It fills in the scene's own objects: "PauseDB" in GameManager::PauseDB (made when the scene has none), the
// pause button "PauseBtn" of the board's top bar, and "ReplayBtn" and "HomeBtn" inside GameManager::GameOverDB.
#include "engine/widgets.h"
#include "engine/world.h"

class UI_Controller;
class GameManager;

namespace scenes {

/// `ui` is the board's controller on "UIManager"; `gm` the game controller (may be null in a test scene);
/// `canvas1`/`canvas2` the board's canvas scalers for the screen fitting, when it has any.
void addPauseMenu(engine::World& w, UI_Controller& ui, GameManager* gm, engine::CanvasScaler* canvas1 = nullptr,
                  engine::CanvasScaler* canvas2 = nullptr);

}  // namespace scenes
