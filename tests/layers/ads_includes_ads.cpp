// Control for ads_includes_social.cpp: the same set-up compiles what the ads may include.
#include "ads/admanager.h"
#include "game/store_codec.h"
#include "screens/ui_controller.h"
