#pragma once
// The outside services the screens talk to, one live implementation each per run, kept in the run's state
// (World::run()), so a new world starts with a fresh set and nothing one run recorded leaks into the next.
// A run starts with the headless set (a game service answering from its defaults, a URL opener that only
// records), so a test or a script run can never start a browser by accident; the window build switches its
// world to the desktop set before the first scene.
#include <functional>
#include <memory>

#include "engine/world.h"
#include "platform/game_service.h"
#include "platform/placement_ad_network.h"
#include "platform/unit_ad_network.h"
#include "platform/url_opener.h"

namespace platform {

GameService& gameService(engine::World& w);
UrlOpener& urlOpener(engine::World& w);
/// Replaces one service of the run; nullptr puts back the headless default.
void setGameService(engine::World& w, std::unique_ptr<GameService> service);
void setUrlOpener(engine::World& w, std::unique_ptr<UrlOpener> opener);

/// The two ad networks of the run: our stand-ins, on the world's unscaled clock (an ad's load time is the
/// phone's time, which a paused game does not stop). Both start with the default settings, filling nothing.
/// While either shows a full-screen ad the world has the application pause, as on a phone: the pause when
/// the first one opens, the resume when the last one closes; and it is covered (World::cover) in between.
LocalUnitAdNetwork& firstAdNetwork(engine::World& w);
LocalPlacementAdNetwork& secondAdNetwork(engine::World& w);

enum class AdNetworkId { First, Second };
/// Hears every full-screen ad of either network open (covered) and close, after the game has had its pause
/// or resume. One per run (the window's test-ad viewer); an empty function removes it.
using AdScreenWatcher = std::function<void(AdNetworkId network, bool covered)>;
void setAdScreenWatcher(engine::World& w, AdScreenWatcher watcher);

/// A LocalGameService with these answers and a RecordingUrlOpener.
void useHeadlessServices(engine::World& w, LocalGameService::Answers answers = {});
/// A LocalGameService with these answers and the SystemUrlOpener.
void useDesktopServices(engine::World& w, LocalGameService::Answers answers = {});

}  // namespace platform
