// Control for engine_includes_game.cpp: the same set-up compiles what the engine may include.
#include "engine/world.h"
