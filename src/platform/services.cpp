#include "platform/services.h"

namespace platform {

namespace {

/// The run's services; made with the headless defaults on first use.
struct RunServices {
    std::unique_ptr<GameService> gameService = std::make_unique<LocalGameService>();
    std::unique_ptr<UrlOpener> urlOpener = std::make_unique<RecordingUrlOpener>();
    std::unique_ptr<LocalUnitAdNetwork> firstAds;
    std::unique_ptr<LocalPlacementAdNetwork> secondAds;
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
/// saves its board) when the ad opens, and the resume when it closes.
ScreenCover coverOf(engine::World& w) {
    return [&w](bool covered) { w.notifyPause(covered); };
}
}  // namespace

LocalUnitAdNetwork& firstAdNetwork(engine::World& w) {
    auto& slot = of(w).firstAds;
    if (!slot) {
        slot = std::make_unique<LocalUnitAdNetwork>(clockOf(w));
        slot->setScreenCover(coverOf(w));
    }
    return *slot;
}

LocalPlacementAdNetwork& secondAdNetwork(engine::World& w) {
    auto& slot = of(w).secondAds;
    if (!slot) {
        slot = std::make_unique<LocalPlacementAdNetwork>(clockOf(w));
        slot->setScreenCover(coverOf(w));
    }
    return *slot;
}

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
