#include "platform/services.h"

namespace platform {

namespace {

/// The run's services; made with the headless defaults on first use.
struct RunServices {
    std::unique_ptr<GameService> gameService = std::make_unique<LocalGameService>();
    std::unique_ptr<UrlOpener> urlOpener = std::make_unique<RecordingUrlOpener>();
};

RunServices& of(engine::World& w) { return w.run().get<RunServices>(); }

}  // namespace

GameService& gameService(engine::World& w) { return *of(w).gameService; }
UrlOpener& urlOpener(engine::World& w) { return *of(w).urlOpener; }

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
