#include "platform/services.h"

namespace platform {

namespace {

/// The run's services; made with the headless defaults on first use.
struct RunServices {
    std::unique_ptr<GameService> gameService = std::make_unique<LocalGameService>();
    std::unique_ptr<UrlOpener> urlOpener = std::make_unique<RecordingUrlOpener>();
    std::unique_ptr<LocalUnitAdNetwork> firstAds;
    std::unique_ptr<LocalPlacementAdNetwork> secondAds;
    int adsCovering = 0;  // full-screen ads open now, of both networks
    AdScreenWatcher adWatcher;
};

RunServices& of(engine::World& w) { return w.run().get<RunServices>(); }

}  // namespace

GameService& gameService(engine::World& w) { return *of(w).gameService; }
UrlOpener& urlOpener(engine::World& w) { return *of(w).urlOpener; }

namespace {
AdClock clockOf(engine::World& w) {
    return [&w] { return w.time().unscaledTime; };
}
/// A full-screen ad covers the game as a phone's ad screen does: the game gets the application pause (and
/// saves its board) when an ad opens over it, and the resume when no ad covers it any more. In between the
/// world is covered: its music and its game time stand still, so nothing of the game moves on (a scene load
/// the player asked for waits) under the ad.
ScreenCover coverOf(engine::World& w, AdNetworkId network) {
    return [&w, network](bool covered) {
        int& open = of(w).adsCovering;
        if (covered && ++open == 1) {
            w.notifyPause(true);
            w.cover(true);
        }
        if (!covered && open > 0 && --open == 0) {
            w.cover(false);
            w.notifyPause(false);
        }
        // A copy: the watcher may replace itself.
        if (AdScreenWatcher watcher = of(w).adWatcher) watcher(network, covered);
    };
}
}  // namespace

LocalUnitAdNetwork& firstAdNetwork(engine::World& w) {
    auto& slot = of(w).firstAds;
    if (!slot) {
        slot = std::make_unique<LocalUnitAdNetwork>(clockOf(w));
        slot->setScreenCover(coverOf(w, AdNetworkId::First));
        slot->setRewardSigning(&rewardReceipts(w), kDefaultRewardKey);
    }
    return *slot;
}

LocalPlacementAdNetwork& secondAdNetwork(engine::World& w) {
    auto& slot = of(w).secondAds;
    if (!slot) {
        slot = std::make_unique<LocalPlacementAdNetwork>(clockOf(w));
        slot->setScreenCover(coverOf(w, AdNetworkId::Second));
        slot->setRewardSigning(&rewardReceipts(w), kDefaultRewardKey);
    }
    return *slot;
}

void setAdScreenWatcher(engine::World& w, AdScreenWatcher watcher) { of(w).adWatcher = std::move(watcher); }

void setGameService(engine::World& w, std::unique_ptr<GameService> service) {
    of(w).gameService = service ? std::move(service) : std::make_unique<LocalGameService>();
}

void setUrlOpener(engine::World& w, std::unique_ptr<UrlOpener> opener) {
    of(w).urlOpener = opener ? std::move(opener) : std::make_unique<RecordingUrlOpener>();
}

void useHeadlessServices(engine::World& w, LocalGameService::Answers answers) {
    setGameService(w, std::make_unique<LocalGameService>(answers));
    setUrlOpener(w, std::make_unique<RecordingUrlOpener>());
}

void useDesktopServices(engine::World& w, LocalGameService::Answers answers) {
    setGameService(w, std::make_unique<LocalGameService>(answers));
    setUrlOpener(w, std::make_unique<SystemUrlOpener>());
}

}  // namespace platform
