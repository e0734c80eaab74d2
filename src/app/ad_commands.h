#pragma once
// The script driver's advertising: the `ad-config` and `ad-end` commands, and the dump's "ads" object.
//
//   ad-config flags NAME true|false      one of the live facade's four priority flags
//   ad-config first|second fill true|false | delay SECONDS | error TEXT
//                                        how that network's stand-in behaves from now on (also before start)
//   ad-end finish|skip|close|fail        how the viewer ends the ad on screen; an error when none is shown
#include <nlohmann/json.hpp>

#include "app/json_dump.h"

namespace engine {
class World;
}

namespace app {

class ScriptDriver;

void addAdCommands(ScriptDriver& driver);

/// The ads as the player sees them: banners, box position, what is loaded and ready, what is on screen, what
/// was shown since the previous dump, the reward purpose and the consent. Null while no adapter is live.
nlohmann::ordered_json adsState(engine::World& world, DumpCursor& cursor);

}  // namespace app
