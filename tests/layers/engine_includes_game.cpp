// Must not compile: the engine sees only itself, so it cannot reach the game above it.
#include "game/game_manager.h"
