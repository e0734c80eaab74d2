// Must not compile: scene content is written against the game and the engine, not a back end.
#include "backend/headless/headless_runtime.h"
