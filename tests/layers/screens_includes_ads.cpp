// Must not compile: the screens ask for an ad through seams/ad_seam.h; the facade sits above them.
#include "ads/admanager.h"
