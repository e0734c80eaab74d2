// Control for shared_includes_sdl.cpp and shared_includes_sdl_library.cpp: the same set-up compiles what
// the shared back-end pieces may include.
#include "backend/shared/draw_list.h"
#include "engine/world.h"
