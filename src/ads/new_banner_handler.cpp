/*
 * Turns each set flag into one show call on enabling and the matching hide call on disabling.
 * Without a live facade both do nothing. The flags are read anew each time, so one cleared in
 * between leaves its banner showing.
 */
#include "ads/new_banner_handler.h"

#include "ads/admanager.h"

void NewBannerHandler::onEnable() {
    admanager* facade = admanager::instance(world()).get();
    if (!facade) return;
    if (bannerBottomLeft) facade->showbannerbottomLeft();
    if (bannerBottomRight) facade->showbannerbottomRight();
    if (bannerTopLeft) facade->showbannerTopLeft();
    if (bannerTopRight) facade->showbannerTopRight();
    if (BannerBox) facade->showBoxBanner(bannerBoxPos);
}

void NewBannerHandler::onDisable() {
    admanager* facade = admanager::instance(world()).get();
    if (!facade) return;
    if (bannerBottomLeft) facade->hideBottomLeftBanner();
    if (bannerBottomRight) facade->hideBottomRightBanner();
    if (bannerTopLeft) facade->hideTopLeftBanner();
    if (bannerTopRight) facade->hideTopRightBanner();
    if (BannerBox) facade->hideBoxBanner();
}
