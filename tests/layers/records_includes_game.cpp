// Must not compile: a record's text knows the board model, never the controller that records it.
#include "game/game_recorder.h"
