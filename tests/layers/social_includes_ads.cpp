// Must not compile: the social screens and the ads stand side by side and never know each other.
#include "ads/admanager.h"
