// Must not compile: what every back end shares knows nothing of the SDL window, so a browser's canvas can
// build on it.
#include "backend/sdl/renderer.h"
