#pragma once
// The outside services the screens talk to, one live implementation each for the whole process. The
// default is the headless set (a game service answering from its defaults, a URL opener that only
// records), so a test or a script run can never start a browser by accident; the window build switches to
// the desktop set at start.
#include <memory>

#include "platform/game_service.h"
#include "platform/url_opener.h"

namespace platform {

GameService& gameService();
UrlOpener& urlOpener();
void setGameService(std::unique_ptr<GameService> service);
void setUrlOpener(std::unique_ptr<UrlOpener> opener);

/// A LocalGameService with these answers and a RecordingUrlOpener.
void useHeadlessServices(LocalGameService::Answers answers = {});
/// A LocalGameService with these answers and the SystemUrlOpener.
void useDesktopServices(LocalGameService::Answers answers = {});

}  // namespace platform
