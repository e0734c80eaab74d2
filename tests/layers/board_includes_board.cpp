// Control for board_includes_game.cpp and board_includes_screens.cpp: the same set-up compiles what the
// board may include.
#include "board/dice_cells_parent.h"
#include "engine/world.h"
#include "seams/app_controller.h"
