// Control for seams_includes_board.cpp: the same set-up compiles what the seams may include.
#include "engine/world.h"
#include "seams/ad_seam.h"
#include "seams/app_controller.h"
#include "seams/toast_seam.h"
