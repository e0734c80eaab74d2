#pragma once
// The first ad network, as the game sees it: ads addressed by ad unit id. Banner views are made with a unit
// id, a size and a screen position, load and can be hidden; interstitial objects are made with a unit id and
// load, tell whether they are loaded and show; one shared rewarded-video object loads for a unit id, tells
// whether it is loaded and shows. Each reports through the events it was given (see ad_events.h for when).
//
// Views and interstitials are named by ids the network hands out. Dropping one (destroyBanner,
// destroyInterstitial) also drops its pending events, so a replaced ad never reports into its successor's slot.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ad_events.h"
#include "platform/reward_receipt.h"

namespace platform {

enum class BannerPosition { TopLeft, TopRight, BottomLeft, BottomRight, Top, Bottom, Center };

/// Sizes in the network's density-independent pixels.
struct AdSize {
    int width = 0;
    int height = 0;
    bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize kStandardBanner{320, 50};
inline constexpr AdSize kMediumRectangle{300, 250};

struct BannerEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
};
struct InterstitialEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
};
struct RewardedEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> rewarded;
    std::function<void()> leavingApplication;
};

using AdId = int;  ///< 0 is never handed out

class UnitAdNetwork {
public:
    virtual ~UnitAdNetwork() = default;

    virtual void initialize(const std::string& applicationId) = 0;

    virtual AdId createBanner(const std::string& unitId, AdSize size, BannerPosition position,
                              BannerEvents events) = 0;
    /// Loads the view with an empty request (no targeting, no extras); it shows once loaded.
    virtual void loadBanner(AdId banner) = 0;
    virtual void hideBanner(AdId banner) = 0;
    virtual void destroyBanner(AdId banner) = 0;

    virtual AdId createInterstitial(const std::string& unitId, InterstitialEvents events) = 0;
    virtual void loadInterstitial(AdId interstitial) = 0;
    virtual bool isInterstitialLoaded(AdId interstitial) const = 0;
    virtual void showInterstitial(AdId interstitial) = 0;
    virtual void destroyInterstitial(AdId interstitial) = 0;

    /// The shared rewarded-video object: its events (replacing earlier ones), a load for a unit id, show.
    virtual void setRewardedEvents(RewardedEvents events) = 0;
    virtual void loadRewarded(const std::string& unitId) = 0;
    virtual bool isRewardedLoaded() const = 0;
    virtual void showRewarded() = 0;

    /// Whether the player allows personalised ads.
    virtual void setPersonalisedAds(bool allowed) = 0;

    /// Delivers the events that are due; called once per frame on the frame-loop thread.
    virtual void pump() = 0;
};

/// Our stand-in: loads fill or fail after the settings' delay; a shown ad ends by the settings' ending or by
/// endShown(). Interstitials and the rewarded video are used up by showing them.
class LocalUnitAdNetwork : public UnitAdNetwork {
public:
    LocalUnitAdNetwork(AdClock clock, AdNetworkSettings settings = {});

    void initialize(const std::string& applicationId) override;
    AdId createBanner(const std::string& unitId, AdSize size, BannerPosition position, BannerEvents events) override;
    void loadBanner(AdId banner) override;
    void hideBanner(AdId banner) override;
    void destroyBanner(AdId banner) override;
    AdId createInterstitial(const std::string& unitId, InterstitialEvents events) override;
    void loadInterstitial(AdId interstitial) override;
    bool isInterstitialLoaded(AdId interstitial) const override;
    void showInterstitial(AdId interstitial) override;
    void destroyInterstitial(AdId interstitial) override;
    void setRewardedEvents(RewardedEvents events) override;
    void loadRewarded(const std::string& unitId) override;
    bool isRewardedLoaded() const override;
    void showRewarded() override;
    void setPersonalisedAds(bool allowed) override { personalised_ = allowed; }
    void pump() override { queue_.pump(); }

    AdNetworkSettings& settings() { return settings_; }
    void setScreenCover(ScreenCover cover) { cover_ = std::move(cover); }

    enum class Showing { None, Interstitial, Rewarded };
    Showing showing() const { return showing_; }
    /// The unit id of the full-screen ad on screen; empty when none is shown.
    std::string shownUnitId() const;
    /// The viewer ends the full-screen ad on screen. False when none is shown.
    bool endShown(AdEnding how);
    /// Every show of the run, in order: when, and "interstitial" or "rewarded".
    const std::vector<std::pair<double, std::string>>& shows() const { return shows_; }

    struct BannerState {
        std::string unitId;
        AdSize size;
        BannerPosition position = BannerPosition::BottomLeft;
        bool loaded = false;
        bool hidden = false;
    };
    /// A banner view still made (not destroyed), or nullptr.
    const BannerState* banner(AdId id) const;
    /// Banner views that are loaded and not hidden: what the player sees.
    std::vector<BannerState> visibleBanners() const;

    bool initialized() const { return initialized_; }
    bool personalisedAds() const { return personalised_; }
    int loadsStarted() const { return loads_; }
    int rewardedLoadsStarted() const { return rewardedLoads_; }
    const std::string& rewardedUnitId() const { return rewardedUnit_; }

    /// Every reward this network grants is signed with `key` over the game's custom data in `receipts`
    /// (platform/reward_receipt.h); without receipts it grants unsigned.
    void setRewardSigning(RewardReceipts* receipts, std::string key) {
        receipts_ = receipts;
        rewardKey_ = std::move(key);
    }

private:
    RewardReceipts* receipts_ = nullptr;
    std::string rewardKey_;  // a secret: never logged
    struct Banner {
        BannerState state;
        BannerEvents events;
        int generation = 0;  // bumped by each load, so only the latest load reports
    };
    struct Interstitial {
        std::string unitId;
        InterstitialEvents events;
        bool loading = false;
        bool loaded = false;
    };

    /// Whether the next load fills, and the delay of its result.
    template <class Loaded, class Failed>
    void postLoadResult(Loaded onFilled, Failed onFailed);

    AdEventQueue queue_;
    AdNetworkSettings settings_;
    ScreenCover cover_;
    bool initialized_ = false;
    bool personalised_ = false;
    AdId nextId_ = 1;
    std::vector<std::pair<AdId, Banner>> banners_;
    std::vector<std::pair<AdId, Interstitial>> interstitials_;
    RewardedEvents rewardedEvents_;
    std::string rewardedUnit_;
    bool rewardedLoading_ = false;
    bool rewardedLoaded_ = false;
    int rewardedGeneration_ = 0;
    Showing showing_ = Showing::None;
    AdId shownInterstitial_ = 0;
    int loads_ = 0;
    int rewardedLoads_ = 0;
    std::vector<std::pair<double, std::string>> shows_;

    Banner* findBanner(AdId id);
    Interstitial* findInterstitial(AdId id);
    const Interstitial* findInterstitial(AdId id) const;
};

}  // namespace platform
