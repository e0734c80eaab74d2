#include "platform/placement_ad_network.h"

#include <algorithm>

namespace platform {

const char* showResultName(ShowResult r) {
    switch (r) {
        case ShowResult::Failed: return "Failed";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Finished: return "Finished";
    }
    return "Failed";
}

LocalPlacementAdNetwork::LocalPlacementAdNetwork(AdClock clock, AdNetworkSettings settings)
    : queue_(std::move(clock)), settings_(std::move(settings)) {}

void LocalPlacementAdNetwork::initialize(const std::string& /*gameId*/) {
    // A repeated call is ignored, so it does not restart the load delay.
    if (initializedAt_) return;
    initializedAt_ = queue_.now();
    reportedReady_[kDefaultPlacement] = false;
}

void LocalPlacementAdNetwork::setFill(bool fill) {
    // Only a change from off to on restarts loading; setting fill on again leaves the time alone.
    if (fill && !settings_.fill) fillOnAt_ = queue_.now();
    settings_.fill = fill;
}

// Needs initializedAt_ to be set, which isReady() checks first. Initialised at 2, fill on at 5,
// closed at 30 with a delay of 3: ready from 33.
double LocalPlacementAdNetwork::readySince(const std::string& placementId) const {
    double since = std::max(*initializedAt_, fillOnAt_);
    if (auto it = closedAt_.find(placementId); it != closedAt_.end()) since = std::max(since, it->second);
    return since + settings_.loadDelay;
}

bool LocalPlacementAdNetwork::isReady(const std::string& placementId) const {
    if (!initializedAt_ || !settings_.fill || showing_) return false;
    return queue_.now() + 1e-9 >= readySince(placementId);  // slack for summed frame steps
}

void LocalPlacementAdNetwork::show(const std::string& placementId) {
    // Every placement the game names is one the network keeps loading from now on.
    reportedReady_.try_emplace(placementId, false);
    if (!isReady(placementId)) {
        // listener_ is read at delivery, so one removed in the meantime is not called.
        queue_.post(0, [this, placementId] {
            if (listener_) listener_->onAdsError("placement " + placementId + " is not ready");
        });
        return;
    }
    // Set before the start event is delivered, so a second show() in the same frame is answered as
    // not ready.
    showing_ = placementId;
    shows_.emplace_back(queue_.now(), placementId);
    reportedReady_[placementId] = false;
    queue_.post(0, [this, placementId] {
        if (cover_) cover_(true);
        if (listener_) listener_->onAdsStart(placementId);
    });
    // The ending is copied now, so a later setEnding() does not affect this ad. Without one, the
    // ad stays until endShown() is called.
    if (settings_.ending) queue_.post(0, [this, how = *settings_.ending] { endShown(how); });
}

bool LocalPlacementAdNetwork::endShown(AdEnding how) {
    if (!showing_) return false;
    const std::string placementId = *showing_;
    showing_.reset();
    closedAt_[placementId] = queue_.now();
    // The network knows no close without skipping: an ad closed early is a skipped one.
    const ShowResult result = how == AdEnding::Finish ? ShowResult::Finished
                              : how == AdEnding::Fail ? ShowResult::Failed
                                                      : ShowResult::Skipped;
    queue_.post(0, [this, placementId, result] {
        if (cover_) cover_(false);
        // Signed for the game whatever the placement: the game pays only for the rewarded one.
        if (receipts_ && result == ShowResult::Finished) receipts_->grant(rewardKey_);
        if (listener_) listener_->onAdsFinish(placementId, result);
    });
    return true;
}

void LocalPlacementAdNetwork::pump() {
    queue_.pump();
    // Readiness is a matter of time; the listener hears of a placement once each time it becomes ready.
    for (auto& [placementId, reported] : reportedReady_) {
        const bool ready = isReady(placementId);
        if (ready && !reported && listener_) listener_->onAdsReady(placementId);
        // Follows readiness even without a listener, and falls while any ad shows, so other
        // placements can be reported again after it closes.
        reported = ready;
    }
}

}  // namespace platform
