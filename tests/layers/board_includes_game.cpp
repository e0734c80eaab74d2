// Must not compile: the board reaches its controller only through board/board_host.h.
#include "game/game_manager.h"
