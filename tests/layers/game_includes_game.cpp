// Control for game_includes_backend.cpp: the same set-up compiles what the game may include.
#include "engine/world.h"
#include "game/game_manager.h"
#include "platform/services.h"
#include "screens/ui_controller.h"
