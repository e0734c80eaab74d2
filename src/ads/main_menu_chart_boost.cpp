/*
 * Clears a one-shot flag when the component starts, logging only if it was set.
 */
#include "ads/main_menu_chart_boost.h"

#include "engine/log.h"
#include "engine/world.h"
#include "seams/app_controller.h"

void MainMenuChartBoost::start() {
    bool& mark = AppController::of(world()).chartBoostMainMenu;
    if (!mark) return;
    mark = false;
    world().log().info("MainMenu Ads : interstitial Show");
}
