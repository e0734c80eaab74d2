#pragma once
// The second ad network, as the game sees it: ads addressed by placement id, the network's default placement
// or a named one. The game asks whether a placement is ready and shows it; the network reports through one
// listener: ready (placement), error (message), started (placement) and finished (placement, result).
//
// Such networks load their placements by themselves. In our stand-in a placement is ready exactly when loads
// fill, it is not showing, and the load delay has passed since the latest of: initialisation, fill last being
// switched on, and that placement last closing. Before initialisation nothing is ready.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ad_events.h"
#include "platform/reward_receipt.h"

namespace platform {

enum class ShowResult { Failed, Skipped, Finished };
const char* showResultName(ShowResult r);

class PlacementListener {
public:
    virtual ~PlacementListener() = default;
    virtual void onAdsReady(const std::string& placementId) = 0;
    virtual void onAdsError(const std::string& message) = 0;
    virtual void onAdsStart(const std::string& placementId) = 0;
    virtual void onAdsFinish(const std::string& placementId, ShowResult result) = 0;
};

class PlacementAdNetwork {
public:
    virtual ~PlacementAdNetwork() = default;
    virtual void initialize(const std::string& gameId) = 0;
    /// The one listener; nullptr removes it. Not owned: whoever registers it removes it before it goes.
    virtual void setListener(PlacementListener* listener) = 0;
    virtual bool isReady() const = 0;
    virtual bool isReady(const std::string& placementId) const = 0;
    virtual void show() = 0;
    virtual void show(const std::string& placementId) = 0;
    virtual void setPersonalisedAds(bool allowed) = 0;
    /// Delivers the events that are due; called once per frame on the frame-loop thread.
    virtual void pump() = 0;
};

class LocalPlacementAdNetwork : public PlacementAdNetwork {
public:
    /// The placement show() and isReady() without an id mean.
    static constexpr const char* kDefaultPlacement = "video";

    LocalPlacementAdNetwork(AdClock clock, AdNetworkSettings settings = {});

    void initialize(const std::string& gameId) override;
    void setListener(PlacementListener* listener) override { listener_ = listener; }
    bool isReady() const override { return isReady(kDefaultPlacement); }
    bool isReady(const std::string& placementId) const override;
    void show() override { show(kDefaultPlacement); }
    void show(const std::string& placementId) override;
    void setPersonalisedAds(bool allowed) override { personalised_ = allowed; }
    void pump() override;

    const AdNetworkSettings& settings() const { return settings_; }
    /// Changes the settings; switching fill on starts every placement's load time anew.
    void setFill(bool fill);
    void setLoadDelay(double seconds) { settings_.loadDelay = seconds; }
    void setFailureMessage(std::string message) { settings_.failureMessage = std::move(message); }
    void setEnding(std::optional<AdEnding> ending) { settings_.ending = ending; }
    void setScreenCover(ScreenCover cover) { cover_ = std::move(cover); }

    /// The placement on screen, if any.
    const std::optional<std::string>& showing() const { return showing_; }
    /// The viewer ends the ad on screen: finished, skipped (skip or close) or failed. False when none is shown.
    bool endShown(AdEnding how);
    /// Every show of the run, in order: when, and the placement.
    const std::vector<std::pair<double, std::string>>& shows() const { return shows_; }

    bool initialized() const { return initializedAt_.has_value(); }
    bool personalisedAds() const { return personalised_; }

    /// Every reward this network grants is signed with `key` over the game's custom data in `receipts`
    /// (platform/reward_receipt.h); without receipts it grants unsigned.
    void setRewardSigning(RewardReceipts* receipts, std::string key) {
        receipts_ = receipts;
        rewardKey_ = std::move(key);
    }

private:
    RewardReceipts* receipts_ = nullptr;
    std::string rewardKey_;  // a secret: never logged
    double readySince(const std::string& placementId) const;

    AdEventQueue queue_;
    AdNetworkSettings settings_;
    ScreenCover cover_;
    std::optional<double> initializedAt_;
    double fillOnAt_ = 0;
    bool personalised_ = false;
    PlacementListener* listener_ = nullptr;
    std::optional<std::string> showing_;
    std::map<std::string, double> closedAt_;
    std::vector<std::pair<double, std::string>> shows_;
    /// Placements the listener has been told are ready, since they last showed.
    std::map<std::string, bool> reportedReady_;
};

}  // namespace platform
