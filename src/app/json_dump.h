#pragma once
// The state dump of the script driver: one JSON object per call, every key always present (null where it
// does not apply), keys in a fixed order so that dumps compare as text.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace app {

/// What a dump has already reported, so the next one lists only the sounds played since.
/// (Log lines are taken from the world's log, which keeps its own cursor.)
struct DumpCursor {
    size_t sounds = 0;
    size_t firstAdShows = 0;   ///< ad shows of each network already listed
    size_t secondAdShows = 0;
    size_t socialEvents = 0;   ///< social network app events already listed
};

/// The state of the world: time, scene, board, piece, score, texts, charges, dialogs, store, and the
/// sounds and log lines since the previous dump, the ads and the online scores.
nlohmann::ordered_json dumpState(engine::World& world, DumpCursor& cursor);

/// The name of the screen controller's effect operation that plays this clip, or the clip itself when no
/// operation plays it.
std::string soundOperationOf(engine::World& world, const std::string& clip);

}  // namespace app
