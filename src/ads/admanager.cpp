#include "ads/admanager.h"

#include <optional>

#include "ads/admob_ads.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/store.h"
#include "game/game_manager.h"
#include "game/store_codec.h"
#include "seams/ad_seam.h"
#include "seams/toast_seam.h"

namespace {

/// The facade's own order of box positions. Screens were laid out against it, so it stays as it is: no index
/// names the centre, and 0 and 1 land on the bottom corners like 4 and 5.
std::optional<BannerBoxPos> boxPositionOfIndex(int i) {
    constexpr BannerBoxPos kByIndex[] = {BannerBoxPos::CenterLeft, BannerBoxPos::CenterRight, BannerBoxPos::Top,
                                         BannerBoxPos::Bottom,     BannerBoxPos::bottomleft,  BannerBoxPos::bottomRight,
                                         BannerBoxPos::TopLeft,    BannerBoxPos::TopRight};
    // Valid indexes are 0 to 7; -1 or 8 gives nothing, which showBoxBanner takes to mean that the
    // position stays as it was.
    if (i < 0 || i >= static_cast<int>(std::size(kByIndex))) return std::nullopt;
    return kByIndex[i];
}

}  // namespace

void admanager::bindMethods(engine::MethodTable& t) {
    t.add("ShowGenericVideoAd", &admanager::ShowGenericVideoAd);
    t.add("ShowRewardedVideAdGeneric", &admanager::ShowRewardedVideAdGeneric);
    t.add("rewardOfRewardedVideo", &admanager::rewardOfRewardedVideo);
    t.add("showbannerbottomLeft", &admanager::showbannerbottomLeft);
    t.add("showbannerbottomRight", &admanager::showbannerbottomRight);
    t.add("showbannerTopLeft", &admanager::showbannerTopLeft);
    t.add("showbannerTopRight", &admanager::showbannerTopRight);
    t.add("showBoxBanner", &admanager::showBoxBanner);
    t.add("hideBottomLeftBanner", &admanager::hideBottomLeftBanner);
    t.add("hideBottomRightBanner", &admanager::hideBottomRightBanner);
    t.add("hideTopLeftBanner", &admanager::hideTopLeftBanner);
    t.add("hideTopRightBanner", &admanager::hideTopRightBanner);
    t.add("hideBoxBanner", &admanager::hideBoxBanner);
}

void admanager::awake() {
    // An object that keepFirst turns down stops here, so it doesn't take over as the facade that
    // AdSeam hands out.
    if (!engine::keepFirst(instance(world()), *this)) return;
    AdSeam::facadeOf(world()) = this;
}

void admanager::start() {
    // Only the registered instance starts the first loads; a duplicate would request them a second
    // time.
    if (instance(world()).get() != this) return;
    if (AdmobAds* a = adapter("first loads")) {
        a->requestInterstital();
        a->loadRewardVideo();
    }
}

// Returns the live adapter or null, and callers must test for null. `request` serves only as the
// wording of the log line.
AdmobAds* admanager::adapter(const char* request) {
    AdmobAds* a = AdmobAds::instance(world()).get();
    // An adapter that is being destroyed counts as missing, so no request reaches it on its way
    // out.
    if (!a || a->destroying()) {
        world().log().info(std::string("ad facade: ") + request + ": no ad network adapter, nothing done");
        return nullptr;
    }
    return a;
}

// When both flags are set, AdmobPriorityInter wins; when neither is, nothing is shown. Only the
// preferred network is asked whether it is ready. The fallback is called without that check: with
// AdmobPriorityInter set and no interstitial loaded, the call goes straight to
// showSecondInterstitialAd.
void admanager::ShowGenericVideoAd() {
    AdmobAds* a = adapter("interstitial");
    if (!a) return;
    if (AdmobPriorityInter) {
        if (a->interstitialLoaded())
            showVideoAd();
        else
            a->showSecondInterstitialAd();
    } else if (SecondPriorityInter) {
        if (a->secondReady())
            a->showSecondInterstitialAd();
        else
            showVideoAd();
    }
}

void admanager::ShowRewardedVideAdGeneric(int i) {
    // Written before anything else, so the reward follows the latest request whatever happens next. The
    // store writes it at the end of the frame; no flush is forced here.
    world().store().setInt(kRewardPurposeKey, i);
    AdmobAds* a = adapter("rewarded video");
    // Either branch below falls back to the other network, so a video shows exactly when a rewarded flag is
    // set and one of the two networks has one. Otherwise the player's tap would seem to do nothing at all.
    const bool aVideoShows =
        a && (SecondPriorityRewarded || AdmobPriorityRewarded) && (a->secondRewardedReady() || a->rewardedLoaded());
    if (!aVideoShows) ToastSeam::show(world(), kNoVideoWords);
    if (!a) return;
    if (SecondPriorityRewarded) {
        if (a->secondRewardedReady())
            a->ShowSecondRewardedVideo();
        else
            showRewardedVideoAd();  // not loaded either: the adapter starts a load for the next request
    } else if (AdmobPriorityRewarded) {
        if (a->rewardedLoaded())
            showRewardedVideoAd();
        else
            a->ShowSecondRewardedVideo();
    }
}

// Pays out according to the purpose stored by the latest request: after
// ShowRewardedVideAdGeneric(1) the key holds 1 and CompleteUnod runs. The purpose goes through the
// store because this call takes no argument.
void admanager::rewardOfRewardedVideo() {
    GameManager* gm = GameManager::instance(world()).get();
    // The reward acts on the game board, so with no GameManager, or one being destroyed, it is
    // logged and lost rather than kept for later.
    if (!gm || gm->destroying()) {
        world().log().info("ad facade: reward dropped, no board is open");
        return;
    }
    switch (world().store().getInt(kRewardPurposeKey)) {
        case 0: gm->CompleteReward(); break;
        case 1: gm->CompleteUnod(); break;
        // Any other purpose gives no reward and writes no log line.
        default: break;
    }
}

void admanager::showVideoAd() {
    if (AdmobAds* a = adapter("interstitial")) a->ShowAdmobInterstitialAd();
}

void admanager::showRewardedVideoAd() {
    if (AdmobAds* a = adapter("rewarded video")) a->showAdmobRewardedVideoAd();
}

// Like the other banner calls below, this fetches the adapter anew instead of keeping a pointer,
// so an adapter that goes away between a show and its hide is noticed.
void admanager::showbannerbottomLeft() {
    if (AdmobAds* a = adapter("banner")) a->reqBannerAdBottomLeft();
}
void admanager::showbannerbottomRight() {
    if (AdmobAds* a = adapter("banner")) a->reqBannerAdBottomRight();
}
void admanager::showbannerTopLeft() {
    if (AdmobAds* a = adapter("banner")) a->reqBannerAdTopLeft();
}
void admanager::showbannerTopRight() {
    if (AdmobAds* a = adapter("banner")) a->reqBannerAdTopRight();
}
void admanager::showBoxBanner(int i) {
    AdmobAds* a = adapter("banner");
    if (!a) return;
    // The position is set before the banner is requested. An index out of range leaves
    // boxbannerpos unchanged and the banner is still requested: after showBoxBanner(2) has set
    // Top, showBoxBanner(9) asks for Top again.
    if (auto pos = boxPositionOfIndex(i)) a->boxbannerpos = *pos;
    a->reqBannerAdBox();
}
void admanager::hideBottomLeftBanner() {
    if (AdmobAds* a = adapter("banner")) a->hideBannerBottomLeft();
}
void admanager::hideBottomRightBanner() {
    if (AdmobAds* a = adapter("banner")) a->hideBannerBottomRight();
}
void admanager::hideTopLeftBanner() {
    if (AdmobAds* a = adapter("banner")) a->hideBannerTopLeft();
}
void admanager::hideTopRightBanner() {
    if (AdmobAds* a = adapter("banner")) a->hideBannerTopRight();
}
void admanager::hideBoxBanner() {
    if (AdmobAds* a = adapter("banner")) a->hidereqBannerAdBox();
}
