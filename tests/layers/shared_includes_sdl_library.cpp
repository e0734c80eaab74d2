// Must not compile: the shared back-end pieces are not handed SDL's headers at all.
#include <SDL.h>
