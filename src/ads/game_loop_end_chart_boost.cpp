/*
 * Enabling schedules AdShow by its bound name, which must match the one in bindMethods().
 */
#include "ads/game_loop_end_chart_boost.h"

#include "engine/log.h"
#include "engine/world.h"

void GameLoopEndChartBoost::onEnable() { invoke("AdShow", 1.4); }

void GameLoopEndChartBoost::AdShow() { world().log().info("GameOver Ads :  interstitial Show"); }
