#include "platform/services.h"

namespace platform {

namespace {
std::unique_ptr<GameService>& gameServiceSlot() {
    static std::unique_ptr<GameService> s = std::make_unique<LocalGameService>();
    return s;
}
std::unique_ptr<UrlOpener>& urlOpenerSlot() {
    static std::unique_ptr<UrlOpener> s = std::make_unique<RecordingUrlOpener>();
    return s;
}
}  // namespace

GameService& gameService() { return *gameServiceSlot(); }
UrlOpener& urlOpener() { return *urlOpenerSlot(); }

void setGameService(std::unique_ptr<GameService> service) {
    gameServiceSlot() = service ? std::move(service) : std::make_unique<LocalGameService>();
}

void setUrlOpener(std::unique_ptr<UrlOpener> opener) {
    urlOpenerSlot() = opener ? std::move(opener) : std::make_unique<RecordingUrlOpener>();
}

void useHeadlessServices(LocalGameService::Answers answers) {
    setGameService(std::make_unique<LocalGameService>(answers));
    setUrlOpener(std::make_unique<RecordingUrlOpener>());
}

void useDesktopServices(LocalGameService::Answers answers) {
    setGameService(std::make_unique<LocalGameService>(answers));
    setUrlOpener(std::make_unique<SystemUrlOpener>());
}

}  // namespace platform
