// Must not compile: the window back end gets the art and the sounds through engine interfaces, so it
// cannot reach scene content.
#include "scenes/art.h"
