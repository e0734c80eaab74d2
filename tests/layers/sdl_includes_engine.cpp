// Control for sdl_includes_scenes.cpp: the same set-up compiles what the window back end may include.
#include "backend/sdl/renderer.h"
#include "engine/sprite_art.h"
