// Must not compile: the ads and the social screens stand side by side and never know each other.
#include "social/leaderboard_menu.h"
