/*
 * Passes each enabling on as one interstitial request, or logs that no facade is live.
 */
#include "ads/show_the_ad.h"

#include "ads/admanager.h"
#include "engine/log.h"
#include "engine/world.h"

void ShowTheAD::onEnable() {
    if (admanager* facade = admanager::instance(world()).get())
        facade->ShowGenericVideoAd();
    else
        world().log().info("ShowTheAD: no ad facade, no interstitial asked for");
}
