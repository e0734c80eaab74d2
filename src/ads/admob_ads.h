#pragma once
// The ad network adapter: the one component that talks to the two ad networks. It initialises both, owns
// every ad object (five banner slots, the first network's interstitial and its shared rewarded video), shows
// full-screen ads on either network, keeps the player's consent choices, and turns a network's "reward
// earned" into the facade's rewardOfRewardedVideo(). Game code reaches it only through the facade.
//
// One live adapter per run, kept across scene loads; a later copy destroys itself at creation. It must be
// created no later than the facade, which asks it for its first loads when it starts.
//
// Invariants: a banner slot holds at most one banner view (a new request drops the old view first); the
// interstitial is replaced by a freshly requested one whenever a shown one closes; the rewarded video is
// loaded at start-up and again only when a show finds it not loaded. The networks' events are pumped once
// per frame by update(), so every handler runs on the frame loop, never inside the call that caused it.
#include <string>

#include "engine/component.h"
#include "engine/world.h"
#include "game/store_codec.h"
#include "platform/placement_ad_network.h"
#include "platform/unit_ad_network.h"

/// Where the box banner goes. CenterLeft and CenterRight put it at the bottom corners, not at the sides:
/// screens were laid out against where it lands.
enum class BannerBoxPos { bottomleft = 0, bottomRight, TopLeft, TopRight, Center, Top, Bottom, CenterLeft, CenterRight };
const char* bannerBoxPosName(BannerBoxPos p);
/// The first network's screen position for a box banner at `p`.
platform::BannerPosition boxBannerPosition(BannerBoxPos p);

/// A consent choice, stored as its integer.
enum class UserConsent { Unset = 0, Accept = 1, Deny = 2 };

class AdmobAds : public engine::Component, private platform::PlacementListener {
    ENGINE_COMPONENT(AdmobAds)
public:
    static void bindMethods(engine::MethodTable& t);

    struct PerRun {
        engine::Handle<AdmobAds> instance;
        bool initialized = false;
    };
    /// The run's live adapter (empty until one is created).
    static engine::Handle<AdmobAds>& instance(engine::World& w) { return w.run().get<PerRun>().instance; }
    /// True once both networks have been initialised in this run.
    static bool& initialized(engine::World& w) { return w.run().get<PerRun>().initialized; }

    // --- settings ---
    std::string GameID;
    std::string SecondAdId;
    std::string bannerAdId1 = "ca-app-pub-3940256099942544/6300978111";
    std::string bannerAdId2 = "ca-app-pub-3940256099942544/6300978111";
    std::string bannerAdId3 = "ca-app-pub-3940256099942544/6300978111";
    std::string bannerAdId4 = "ca-app-pub-3940256099942544/6300978111";
    std::string bannerAdId5 = "ca-app-pub-3940256099942544/6300978111";
    std::string InterstitialAdID = "ca-app-pub-3940256099942544/1033173712";
    std::string rewarded_Ad_ID = "ca-app-pub-3940256099942544/5224354917";
    BannerBoxPos boxbannerpos = BannerBoxPos::bottomleft;

    // --- ad objects (0: none) ---
    platform::AdId bannerAdBottomLeft = 0;
    platform::AdId bannerAdBottomRight = 0;
    platform::AdId bannerAdTopLeft = 0;
    platform::AdId bannerAdTopRight = 0;
    platform::AdId BannerAdBox = 0;
    platform::AdId interstitial = 0;
    /// The first network's shared rewarded-video object, taken at creation.
    platform::UnitAdNetwork* rewardedAd = nullptr;

    static constexpr const char* userConsent = kUserConsentKey;
    static constexpr const char* ccpaConsent = kCcpaConsentKey;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // --- banners ---
    void reqBannerAdBottomLeft();
    void reqBannerAdBottomRight();
    void reqBannerAdTopLeft();
    void reqBannerAdTopRight();
    void reqBannerAdBox();
    void hideBannerBottomLeft();
    void hideBannerBottomRight();
    void hideBannerTopLeft();
    void hideBannerTopRight();
    void hidereqBannerAdBox();

    // --- full-screen ads ---
    void requestInterstital();
    void ShowAdmobInterstitialAd();
    void showSecondInterstitialAd();
    void loadRewardVideo();
    void showAdmobRewardedVideoAd();
    void ShowSecondRewardedVideo();
    bool interstitialLoaded() const;
    bool rewardedLoaded() const;
    /// Whether the second network can show its default placement now, or the rewarded placement.
    bool secondReady() const;
    bool secondRewardedReady() const;

    // --- consent ---
    void SetUserConsent(bool accept);
    void SetCCPAConsent(bool accept);
    UserConsent GetUserConsent();
    bool UserConsentWasSet();
    bool CCPAConsentWasSet();
    void UpdateConsent(UserConsent consent, UserConsent ccpaConsentValue);

    // --- first network events ---
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward();
    void HandleOnRewardAdleavingApp();

private:
    std::string mySurfacingId = "rewardedVideo";
    bool listening_ = false;  // registered as the second network's listener

    platform::UnitAdNetwork& first() const;
    platform::PlacementAdNetwork& second() const;
    void requestBanner(platform::AdId& slot, const std::string& unitId, platform::AdSize size,
                       platform::BannerPosition position);
    void hideBanner(platform::AdId& slot);
    UserConsent GetConsent(const std::string& fileName);
    bool ConsentWasSet(const std::string& fileName);
    void UpdateUserConsent();

    // The second network's listener: only the finish matters to the game.
    void onAdsReady(const std::string&) override {}
    void onAdsError(const std::string&) override {}
    void onAdsStart(const std::string&) override {}
    void onAdsFinish(const std::string& placementId, platform::ShowResult result) override;
};
