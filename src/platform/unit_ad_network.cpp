/*
 * Plays an ad network inside the process: loads and shows update the state at once and post their
 * outcome to queue_, so the caller's handlers run from pump() and not inside the call that asked.
 * Posted work for banners and interstitials holds the ad's id, not a pointer, and looks the ad up
 * again, so one destroyed in the meantime is simply not found. The rewarded video is a single set
 * of fields instead. One full-screen ad can be up at a time: the show methods set showing_ and
 * endShown() clears it.
 */
#include "platform/unit_ad_network.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

/// Calls a copy of the handler: a handler may replace or drop the ad it belongs to (a closed interstitial
/// requests the next one), which would destroy the function while it runs.
template <class F, class... A>
void fire(const F& handler, const A&... args) {
    // Handlers are optional; calling an empty std::function would throw.
    if (!handler) return;
    F copy = handler;
    copy(args...);
}

}  // namespace

LocalUnitAdNetwork::LocalUnitAdNetwork(AdClock clock, AdNetworkSettings settings)
    : queue_(std::move(clock)), settings_(std::move(settings)) {}

void LocalUnitAdNetwork::initialize(const std::string& /*applicationId*/) { initialized_ = true; }

// Shared by the three kinds of ad. Exactly one of the two callbacks is posted; the other is
// discarded.
template <class Loaded, class Failed>
void LocalUnitAdNetwork::postLoadResult(Loaded onFilled, Failed onFailed) {
    // Counts loads that will fail too, but not calls the load methods turn away before they get
    // here.
    ++loads_;
    // Fill and message are read now: a load's outcome is settled when it is asked for.
    if (settings_.fill)
        queue_.post(settings_.loadDelay, std::move(onFilled));
    else
        queue_.post(settings_.loadDelay, [onFailed = std::move(onFailed), message = settings_.failureMessage] {
            onFailed(message);
        });
}

// The pointer goes into banners_, so it holds only until a banner is created or destroyed. Look it
// up again after running a handler.
LocalUnitAdNetwork::Banner* LocalUnitAdNetwork::findBanner(AdId id) {
    for (auto& [bid, b] : banners_)
        if (bid == id) return &b;
    return nullptr;
}

const LocalUnitAdNetwork::Interstitial* LocalUnitAdNetwork::findInterstitial(AdId id) const {
    for (auto& [iid, i] : interstitials_)
        if (iid == id) return &i;
    return nullptr;
}

LocalUnitAdNetwork::Interstitial* LocalUnitAdNetwork::findInterstitial(AdId id) {
    return const_cast<Interstitial*>(std::as_const(*this).findInterstitial(id));
}

AdId LocalUnitAdNetwork::createBanner(const std::string& unitId, AdSize size, BannerPosition position,
                                      BannerEvents events) {
    // Banners and interstitials draw from one counter that only goes up, so an id is not reused
    // and a late event cannot hit a newer ad.
    const AdId id = nextId_++;
    banners_.push_back({id, Banner{{unitId, size, position, false, false}, std::move(events), 0}});
    return id;
}

void LocalUnitAdNetwork::loadBanner(AdId id) {
    Banner* b = findBanner(id);
    if (!b) return;
    // Two loads in a row get generations 1 and 2; when the first result arrives it finds 2 and is
    // dropped.
    const int generation = ++b->generation;
    auto current = [this, id, generation]() -> Banner* {
        Banner* now = findBanner(id);
        return now && now->generation == generation ? now : nullptr;
    };
    postLoadResult(
        [current] {
            if (Banner* now = current()) {
                // The state changes before the handler runs, so the handler sees a loaded banner.
                // It may also destroy the banner, so nothing may use `now` after fire().
                now->state.loaded = true;
                fire(now->events.loaded);
            }
        },
        [current](const std::string& message) {
            if (Banner* now = current())
                fire(now->events.failedToLoad, message);
        });
}

void LocalUnitAdNetwork::hideBanner(AdId id) {
    // Nothing here clears the flag again: a hidden banner stays out of visibleBanners() even after
    // another load.
    if (Banner* b = findBanner(id)) b->state.hidden = true;
}

void LocalUnitAdNetwork::destroyBanner(AdId id) {
    std::erase_if(banners_, [id](const auto& e) { return e.first == id; });
}

const LocalUnitAdNetwork::BannerState* LocalUnitAdNetwork::banner(AdId id) const {
    for (auto& [bid, b] : banners_)
        if (bid == id) return &b.state;
    return nullptr;
}

std::vector<LocalUnitAdNetwork::BannerState> LocalUnitAdNetwork::visibleBanners() const {
    std::vector<BannerState> out;
    for (auto& [id, b] : banners_)
        if (b.state.loaded && !b.state.hidden) out.push_back(b.state);
    return out;
}

AdId LocalUnitAdNetwork::createInterstitial(const std::string& unitId, InterstitialEvents events) {
    const AdId id = nextId_++;
    interstitials_.push_back({id, Interstitial{unitId, std::move(events)}});
    return id;
}

void LocalUnitAdNetwork::loadInterstitial(AdId id) {
    Interstitial* i = findInterstitial(id);
    // Ignoring a load while one is pending or filled leaves at most one result on its way, so
    // interstitials need no generation.
    if (!i || i->loading || i->loaded) return;
    i->loading = true;
    postLoadResult(
        [this, id] {
            if (Interstitial* now = findInterstitial(id)) {
                now->loading = false;
                now->loaded = true;
                fire(now->events.loaded);
            }
        },
        [this, id](const std::string& message) {
            if (Interstitial* now = findInterstitial(id)) {
                // Cleared before the handler runs, so a handler that retries with
                // loadInterstitial() is not turned away by the check there.
                now->loading = false;
                fire(now->events.failedToLoad, message);
            }
        });
}

bool LocalUnitAdNetwork::isInterstitialLoaded(AdId id) const {
    const Interstitial* i = findInterstitial(id);
    return i && i->loaded;
}

void LocalUnitAdNetwork::showInterstitial(AdId id) {
    Interstitial* i = findInterstitial(id);
    if (!i || !i->loaded || showing_ != Showing::None) return;
    i->loaded = false;  // an interstitial shows once
    // Set now, not when the opening event is delivered, so a second show before the next pump is
    // refused.
    showing_ = Showing::Interstitial;
    shownInterstitial_ = id;
    shows_.emplace_back(queue_.now(), "interstitial");
    // The cover goes up before the opening handler runs, and goes up even if the interstitial has
    // been destroyed since.
    queue_.post(0, [this, id] {
        fire(cover_, true);
        if (Interstitial* now = findInterstitial(id))
            fire(now->events.opening);
    });
    // The ending is copied now, so later changes to the settings do not touch this show. Without
    // one the ad stays up until endShown() is called.
    if (settings_.ending) queue_.post(0, [this, how = *settings_.ending] { endShown(how); });
}

void LocalUnitAdNetwork::destroyInterstitial(AdId id) {
    // showing_ is left alone: an ad destroyed while on screen still has to be ended by endShown(),
    // which then finds no closed handler to call.
    std::erase_if(interstitials_, [id](const auto& e) { return e.first == id; });
}

void LocalUnitAdNetwork::setRewardedEvents(RewardedEvents events) { rewardedEvents_ = std::move(events); }

void LocalUnitAdNetwork::loadRewarded(const std::string& unitId) {
    if (rewardedLoading_ || rewardedLoaded_) return;
    // Changed only by a load that is accepted, and kept after the show starts so that
    // shownUnitId() can report it.
    rewardedUnit_ = unitId;
    rewardedLoading_ = true;
    ++rewardedLoads_;
    const int generation = ++rewardedGeneration_;
    postLoadResult(
        [this, generation] {
            if (generation != rewardedGeneration_) return;
            rewardedLoading_ = false;
            rewardedLoaded_ = true;
            fire(rewardedEvents_.loaded);
        },
        [this, generation](const std::string& message) {
            if (generation != rewardedGeneration_) return;
            rewardedLoading_ = false;
            fire(rewardedEvents_.failedToLoad, message);
        });
}

bool LocalUnitAdNetwork::isRewardedLoaded() const { return rewardedLoaded_; }

void LocalUnitAdNetwork::showRewarded() {
    if (!rewardedLoaded_ || showing_ != Showing::None) return;
    rewardedLoaded_ = false;  // used up until the next load
    showing_ = Showing::Rewarded;
    shows_.emplace_back(queue_.now(), "rewarded");
    queue_.post(0, [this] {
        fire(cover_, true);
        fire(rewardedEvents_.opening);
    });
    if (settings_.ending) queue_.post(0, [this, how = *settings_.ending] { endShown(how); });
}

std::string LocalUnitAdNetwork::shownUnitId() const {
    switch (showing_) {
        case Showing::None: return "";
        case Showing::Rewarded: return rewardedUnit_;
        case Showing::Interstitial: {
            const Interstitial* i = findInterstitial(shownInterstitial_);
            return i ? i->unitId : "";
        }
    }
    return "";
}

// Ends the ad at once but posts its closing events. `how` matters only to the rewarded video; an
// interstitial closes the same way whatever it is.
bool LocalUnitAdNetwork::endShown(AdEnding how) {
    const Showing was = showing_;
    if (was == Showing::None) return false;
    // Cleared before the events go out, so a closed handler can show another ad and a second
    // endShown() returns false.
    showing_ = Showing::None;
    if (was == Showing::Interstitial) {
        // Copied because the member is reset before the posted work runs.
        const AdId id = shownInterstitial_;
        shownInterstitial_ = 0;
        queue_.post(0, [this, id] {
            fire(cover_, false);
            if (Interstitial* now = findInterstitial(id))
                fire(now->events.closed);
        });
        return true;
    }
    // The reward is earned only by watching to the end, and reported before the close, as phones do.
    const bool earned = how == AdEnding::Finish;
    queue_.post(0, [this, earned] {
        if (earned) {
            // The receipt is granted before the rewarded handler runs, so it is already there when
            // the game hears of the reward.
            if (receipts_) receipts_->grant(rewardKey_);
            fire(rewardedEvents_.rewarded);
        }
        fire(cover_, false);
        fire(rewardedEvents_.closed);
    });
    return true;
}

}  // namespace platform
