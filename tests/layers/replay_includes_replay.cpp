// Must compile: the replay sees its own folder, the game, the scenes and the headless back end.
#include "backend/headless/headless_runtime.h"
#include "replay/record_replay.h"
#include "scenes/scenes.h"
