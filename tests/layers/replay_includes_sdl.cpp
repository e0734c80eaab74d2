// Must not compile: the replay that the score server links has no window back end and no SDL.
#include "backend/sdl/window_app.h"
