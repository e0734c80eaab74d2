/*
 * Requests for banners, interstitials and rewarded videos become calls on the first network, while
 * the second serves full-screen ads by placement. Outcomes return along two paths: callbacks given
 * to the first network, which reach the adapter through a handle, and the listener registered with
 * the second. Both deliver when update() pumps the networks, and a reward from either path ends in
 * the facade. Consent choices go to the store first and are then merged into one personalised-ads
 * flag for both networks.
 */
#include "ads/admob_ads.h"

#include "ads/admanager.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/store.h"
#include "game/store_codec.h"
#include "platform/services.h"

namespace {

// Indexed by the enum's integer, so the order must follow BannerBoxPos: Center is 4 and finds the
// fifth entry.
constexpr const char* kBoxPosNames[] = {"bottomleft", "bottomRight", "TopLeft",    "TopRight",   "Center",
                                        "Top",        "Bottom",      "CenterLeft", "CenterRight"};

}  // namespace

// An integer outside 0 to 8 that was cast to the enum reads as "bottomleft" instead of running
// past the table. A new position needs a table entry and a higher bound here.
const char* bannerBoxPosName(BannerBoxPos p) {
    const int i = static_cast<int>(p);
    return i >= 0 && i < 9 ? kBoxPosNames[i] : "bottomleft";
}

platform::BannerPosition boxBannerPosition(BannerBoxPos p) {
    using platform::BannerPosition;
    switch (p) {
        case BannerBoxPos::bottomleft: return BannerPosition::BottomLeft;
        case BannerBoxPos::bottomRight: return BannerPosition::BottomRight;
        case BannerBoxPos::TopLeft: return BannerPosition::TopLeft;
        case BannerBoxPos::TopRight: return BannerPosition::TopRight;
        case BannerBoxPos::Center: return BannerPosition::Center;
        case BannerBoxPos::Top: return BannerPosition::Top;
        case BannerBoxPos::Bottom: return BannerPosition::Bottom;
        // The side-centred names have always put the box at the bottom corners; screens rely on where it lands.
        case BannerBoxPos::CenterLeft: return BannerPosition::BottomLeft;
        case BannerBoxPos::CenterRight: return BannerPosition::BottomRight;
    }
    // Reached only by a value that matches no enumerator, such as a cast 9. It lands in the same
    // corner that bannerBoxPosName names for it.
    return BannerPosition::BottomLeft;
}

// Each name is paired with its method by hand, so renaming a C++ method leaves the name in the
// table as it was.
void AdmobAds::bindMethods(engine::MethodTable& t) {
    t.add("reqBannerAdBottomLeft", &AdmobAds::reqBannerAdBottomLeft);
    t.add("reqBannerAdBottomRight", &AdmobAds::reqBannerAdBottomRight);
    t.add("reqBannerAdTopLeft", &AdmobAds::reqBannerAdTopLeft);
    t.add("reqBannerAdTopRight", &AdmobAds::reqBannerAdTopRight);
    t.add("reqBannerAdBox", &AdmobAds::reqBannerAdBox);
    t.add("hideBannerBottomLeft", &AdmobAds::hideBannerBottomLeft);
    t.add("hideBannerBottomRight", &AdmobAds::hideBannerBottomRight);
    t.add("hideBannerTopLeft", &AdmobAds::hideBannerTopLeft);
    t.add("hideBannerTopRight", &AdmobAds::hideBannerTopRight);
    t.add("hidereqBannerAdBox", &AdmobAds::hidereqBannerAdBox);
    t.add("requestInterstital", &AdmobAds::requestInterstital);
    t.add("ShowAdmobInterstitialAd", &AdmobAds::ShowAdmobInterstitialAd);
    t.add("showSecondInterstitialAd", &AdmobAds::showSecondInterstitialAd);
    t.add("loadRewardVideo", &AdmobAds::loadRewardVideo);
    t.add("showAdmobRewardedVideoAd", &AdmobAds::showAdmobRewardedVideoAd);
    t.add("ShowSecondRewardedVideo", &AdmobAds::ShowSecondRewardedVideo);
    t.add("SetUserConsent", &AdmobAds::SetUserConsent);
    t.add("SetCCPAConsent", &AdmobAds::SetCCPAConsent);
    t.add("GetUserConsent", &AdmobAds::GetUserConsent);
    t.add("UserConsentWasSet", &AdmobAds::UserConsentWasSet);
    t.add("CCPAConsentWasSet", &AdmobAds::CCPAConsentWasSet);
}

// Both networks are looked up through the world at each call, so these work in const methods and
// need no set-up in awake().
platform::UnitAdNetwork& AdmobAds::first() const { return platform::firstAdNetwork(world()); }
platform::PlacementAdNetwork& AdmobAds::second() const { return platform::secondAdNetwork(world()); }

void AdmobAds::awake() {
    // A later copy leaves here, before it can initialise the networks a second time.
    if (!engine::keepFirst(instance(world()), *this)) return;
    rewardedAd = &first();
    first().initialize(GameID);
    // The networks start without the consent: it is handed over only when the player chooses.
    second().initialize(SecondAdId);
    // Set only after both initialize calls, because the consent setters read it to decide whether
    // the networks can be told yet.
    initialized(world()) = true;
}

void AdmobAds::start() {
    // Only the live adapter may take the listener place. listening_ records that this very object
    // took it, which onDestroy() needs to know.
    if (instance(world()).get() != this) return;
    second().setListener(this);
    listening_ = true;
}

void AdmobAds::update() {
    if (instance(world()).get() != this) return;
    first().pump();
    second().pump();
}

void AdmobAds::onDestroy() {
    // The network holds a plain pointer to this object, so it must be cleared before the object
    // goes. A copy that never registered skips this; otherwise its destruction would cut off the
    // live adapter's events.
    if (listening_) second().setListener(nullptr);
    listening_ = false;
}

// ---------------------------------------------------------------- banners

void AdmobAds::requestBanner(platform::AdId& slot, const std::string& unitId, platform::AdSize size,
                             platform::BannerPosition position) {
    hideBanner(slot);  // a slot never holds two: the old view goes before the new one is made
    // The callbacks capture a handle rather than the bare pointer, since they can outlive the
    // adapter. Once it is gone, get() gives null and the event is dropped.
    engine::Handle<AdmobAds> self = this;
    platform::BannerEvents events{[self] {
                                      if (AdmobAds* a = self.get()) a->HandleOnAdLoaded();
                                  },
                                  [self](const std::string& message) {
                                      if (AdmobAds* a = self.get()) a->HandleOnAdFailedToLoad(message);
                                  }};
    slot = first().createBanner(unitId, size, position, std::move(events));
    first().loadBanner(slot);
}

// The slot is passed by reference and zeroed at the end, so hiding twice, or hiding a banner never
// requested, does nothing.
void AdmobAds::hideBanner(platform::AdId& slot) {
    if (!slot) return;
    first().hideBanner(slot);
    first().destroyBanner(slot);
    slot = 0;
}

void AdmobAds::reqBannerAdBottomLeft() {
    requestBanner(bannerAdBottomLeft, bannerAdId1, platform::kStandardBanner, platform::BannerPosition::BottomLeft);
}
void AdmobAds::reqBannerAdBottomRight() {
    requestBanner(bannerAdBottomRight, bannerAdId2, platform::kStandardBanner, platform::BannerPosition::BottomRight);
}
void AdmobAds::reqBannerAdTopLeft() {
    requestBanner(bannerAdTopLeft, bannerAdId3, platform::kStandardBanner, platform::BannerPosition::TopLeft);
}
void AdmobAds::reqBannerAdTopRight() {
    requestBanner(bannerAdTopRight, bannerAdId4, platform::kStandardBanner, platform::BannerPosition::TopRight);
}
// The position is read at the moment of the request. Changing boxbannerpos afterwards does not
// move a visible box until it is requested again.
void AdmobAds::reqBannerAdBox() {
    requestBanner(BannerAdBox, bannerAdId5, platform::kMediumRectangle, boxBannerPosition(boxbannerpos));
}

void AdmobAds::hideBannerBottomLeft() { hideBanner(bannerAdBottomLeft); }
void AdmobAds::hideBannerBottomRight() { hideBanner(bannerAdBottomRight); }
void AdmobAds::hideBannerTopLeft() { hideBanner(bannerAdTopLeft); }
void AdmobAds::hideBannerTopRight() { hideBanner(bannerAdTopRight); }
void AdmobAds::hidereqBannerAdBox() { hideBanner(BannerAdBox); }

// ---------------------------------------------------------------- full-screen ads

void AdmobAds::requestInterstital() {
    // The id is overwritten below, so the old ad has to be released while it is still known.
    if (interstitial) first().destroyInterstitial(interstitial);
    engine::Handle<AdmobAds> self = this;
    // Turns a member function into a callback without arguments that checks the handle first. The
    // failure event carries a message, so it gets a lambda of its own.
    auto call = [self](void (AdmobAds::*handler)()) {
        return [self, handler] {
            if (AdmobAds* a = self.get()) (a->*handler)();
        };
    };
    // The callbacks are matched by position: loaded, failed, opened, closed, left the app. The
    // first two handlers also serve the banners, so their log lines do not tell which kind of ad
    // is meant.
    platform::InterstitialEvents events{call(&AdmobAds::HandleOnAdLoaded),
                                        [self](const std::string& message) {
                                            if (AdmobAds* a = self.get()) a->HandleOnAdFailedToLoad(message);
                                        },
                                        call(&AdmobAds::HandleOnAdOpened), call(&AdmobAds::HandleOnAdClosed),
                                        call(&AdmobAds::HandleOnAdLeavingApplication)};
    interstitial = first().createInterstitial(InterstitialAdID, std::move(events));
    first().loadInterstitial(interstitial);
}

// Id 0 means no interstitial was requested, and the network is then not asked at all.
bool AdmobAds::interstitialLoaded() const { return interstitial && first().isInterstitialLoaded(interstitial); }
bool AdmobAds::rewardedLoaded() const { return first().isRewardedLoaded(); }
bool AdmobAds::secondReady() const { return second().isReady(); }
bool AdmobAds::secondRewardedReady() const { return second().isReady(mySurfacingId); }

// Starts no load of its own when nothing is ready: the next interstitial is requested when a shown
// one closes.
void AdmobAds::ShowAdmobInterstitialAd() {
    if (interstitialLoaded()) first().showInterstitial(interstitial);
}

void AdmobAds::showSecondInterstitialAd() {
    if (second().isReady())
        second().show();
    else
        world().log().info("Interstitial ad not ready at the moment! Please try again later!");
}

void AdmobAds::loadRewardVideo() {
    engine::Handle<AdmobAds> self = this;
    auto call = [self](void (AdmobAds::*handler)()) {
        return [self, handler] {
            if (AdmobAds* a = self.get()) (a->*handler)();
        };
    };
    // The handlers may be set after the load has begun because events wait for the next pump(), so
    // the result of this load still reaches them.
    first().loadRewarded(rewarded_Ad_ID);
    first().setRewardedEvents({call(&AdmobAds::HandleRewardedAdLoaded),
                               [self](const std::string& message) {
                                   if (AdmobAds* a = self.get()) a->HandleRewardedAdFailedToLoad(message);
                               },
                               call(&AdmobAds::HandleRewardedAdOpening), call(&AdmobAds::HandleRewardedAdClosed),
                               call(&AdmobAds::HandleUserEarnedReward), call(&AdmobAds::HandleOnRewardAdleavingApp)});
}

void AdmobAds::showAdmobRewardedVideoAd() {
    if (first().isRewardedLoaded()) {
        first().showRewarded();
        return;
    }
    // This request shows nothing; the load only prepares the video for a later one.
    loadRewardVideo();
    world().log().info("Rewarded Video ad not loaded");
}

void AdmobAds::ShowSecondRewardedVideo() {
    if (second().isReady(mySurfacingId))
        second().show(mySurfacingId);
    else
        world().log().info("Rewarded video is not ready at the moment! Please try again later!");
}

// Called from the second network's pump. With mySurfacingId at "rewardedVideo", Finished for that
// placement pays, while Skipped or Failed for it pays nothing.
void AdmobAds::onAdsFinish(const std::string& placementId, platform::ShowResult result) {
    switch (result) {
        case platform::ShowResult::Failed:
            world().log().warning("The ad did not finish due to an error.");
            return;
        case platform::ShowResult::Skipped:
            return;
        case platform::ShowResult::Finished:
            world().log().info("second network: " + placementId + " watched to the end");
            // The default placement carries interstitials, which earn nothing: only the rewarded placement pays.
            if (placementId != mySurfacingId) return;
            // Without a live facade the reward is dropped, not kept for later.
            if (admanager* facade = admanager::instance(world()).get()) facade->rewardOfRewardedVideo();
            return;
    }
}

// ---------------------------------------------------------------- first network events

void AdmobAds::HandleOnAdLoaded() { world().log().info("first network: ad loaded"); }
void AdmobAds::HandleOnAdFailedToLoad(const std::string& message) { world().log().info("couldnt load ad " + message); }
void AdmobAds::HandleOnAdOpened() { world().log().info("first network: interstitial opened"); }
// The closed ad's id is still in interstitial here; requestInterstital() destroys that ad and
// starts loading its successor, so one can be ready for the next show.
void AdmobAds::HandleOnAdClosed() {
    world().log().info("first network: interstitial closed");
    requestInterstital();
}
void AdmobAds::HandleOnAdLeavingApplication() { world().log().info("first network: interstitial left the app"); }
void AdmobAds::HandleRewardedAdLoaded() { world().log().info("first network: rewarded video loaded"); }
void AdmobAds::HandleRewardedAdFailedToLoad(const std::string& message) {
    world().log().info("first network: rewarded video failed to load: " + message);
}
void AdmobAds::HandleRewardedAdOpening() { world().log().info("first network: rewarded video opening"); }
void AdmobAds::HandleRewardedAdClosed() { world().log().info("first network: rewarded video closed"); }
// The first network's reward is granted on this event alone. Closing the video only logs, so a
// viewer who leaves before earning gets nothing.
void AdmobAds::HandleUserEarnedReward() {
    world().log().info("first network: reward earned");
    if (admanager* facade = admanager::instance(world()).get()) facade->rewardOfRewardedVideo();
}
void AdmobAds::HandleOnRewardAdleavingApp() { world().log().info("first network: rewarded video left the app"); }

// ---------------------------------------------------------------- consent

void AdmobAds::SetUserConsent(bool accept) {
    // The choice must be stored before the update, which reads both answers back from the store.
    // Before initialisation it is only saved. Yes writes 1 and no writes 2, so 0 is never written
    // here.
    world().store().setInt(userConsent, static_cast<int>(accept ? UserConsent::Accept : UserConsent::Deny));
    if (initialized(world())) UpdateUserConsent();
}

// Changing this answer re-evaluates the general one too, since the networks receive a single flag
// made from both.
void AdmobAds::SetCCPAConsent(bool accept) {
    world().store().setInt(ccpaConsent, static_cast<int>(accept ? UserConsent::Accept : UserConsent::Deny));
    if (initialized(world())) UpdateUserConsent();
}

UserConsent AdmobAds::GetUserConsent() { return GetConsent(userConsent); }
bool AdmobAds::UserConsentWasSet() { return ConsentWasSet(userConsent); }
bool AdmobAds::CCPAConsentWasSet() { return ConsentWasSet(ccpaConsent); }

// A missing key and an unknown number both give Unset: a stored 5 reads the same as no entry.
UserConsent AdmobAds::GetConsent(const std::string& fileName) {
    if (!world().store().hasKey(fileName)) return UserConsent::Unset;
    const int v = world().store().getInt(fileName);
    // A value no consent call writes is no choice at all.
    return v == 1 ? UserConsent::Accept : v == 2 ? UserConsent::Deny : UserConsent::Unset;
}

// Tests only that the key exists, so a stored 5 counts as set here although GetConsent() reports
// Unset.
bool AdmobAds::ConsentWasSet(const std::string& fileName) { return world().store().hasKey(fileName); }

void AdmobAds::UpdateUserConsent() { UpdateConsent(GetConsent(userConsent), GetConsent(ccpaConsent)); }

// Accept with Unset gives personalised ads; Accept with Deny does not, and neither does Unset with
// Accept. An unanswered general question therefore counts as a no, an unanswered second one as no
// objection.
void AdmobAds::UpdateConsent(UserConsent consent, UserConsent ccpaConsentValue) {
    // Personalised ads need a yes to the general question and no refusal under the California rules.
    const bool personalised = consent == UserConsent::Accept && ccpaConsentValue != UserConsent::Deny;
    first().setPersonalisedAds(personalised);
    second().setPersonalisedAds(personalised);
}
