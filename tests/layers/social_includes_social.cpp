// Control for social_includes_ads.cpp: the same set-up compiles what the social screens may include.
#include "game/store_codec.h"
#include "screens/toast.h"
#include "social/leaderboard_menu.h"
