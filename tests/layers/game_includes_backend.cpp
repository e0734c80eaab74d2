// Must not compile: the game is written against the engine and never knows which back end runs it.
#include "backend/headless/headless_runtime.h"
