// ... and b/y needs a/x.
#include "a/x.h"
