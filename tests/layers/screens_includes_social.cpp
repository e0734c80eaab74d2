// Must not compile: the login and leaderboard screens sit above the screens they are built from.
#include "social/leaderboard_menu.h"
