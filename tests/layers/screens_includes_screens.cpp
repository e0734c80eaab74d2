// Control for screens_includes_social.cpp and screens_includes_ads.cpp: the same set-up compiles what the
// screens may include.
#include "board/grid_cells.h"
#include "game/game_manager.h"
#include "screens/toast.h"
#include "seams/ad_seam.h"
