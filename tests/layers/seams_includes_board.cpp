// Must not compile: the seams are the leaf under every game folder and see the engine alone.
#include "board/board_model.h"
