// Control for scenes_includes_backend.cpp: the same set-up compiles what scene content may include.
#include "board/grid_cells.h"
#include "engine/world.h"
#include "scenes/art.h"
