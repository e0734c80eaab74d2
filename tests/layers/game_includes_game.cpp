// Control for game_includes_backend.cpp and game_includes_screens.cpp: the same set-up compiles what the
// game may include.
#include "board/board_model.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "platform/services.h"
#include "seams/app_controller.h"
