// Must not compile: df_net, which finds and opens the network module, sees only itself and the standard
// library, so nothing of the game can reach the module's boundary.
#include "engine/log.h"
