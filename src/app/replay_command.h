#pragma once
// Game records from the application's side: where they go, and `dicefuse replay`.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/world.h"

namespace app {

/// The build's version as the records carry it.
const char* buildVersion();

/// Every game on the board of this world is recorded into `folder` (created when the first game starts).
void recordGamesInto(engine::World& w, const std::string& folder);

/// The records folder beside a store file: "records" in the store's folder.
std::string recordsBeside(const std::string& storePath);

/// `dicefuse replay FILE [--verify]`: plays the record headless on a temporary store and prints the score,
/// the steps and whether they match the record's end. Returns 0 when they match (a record without an end, of
/// a game killed or left, replays with 0 unless --verify, which needs an end), 1 when not, 2 for a file that
/// is not a record or a bad command line.
int replayCommand(const std::vector<std::string>& args, const engine::SceneBuilder& registerScenes,
                  std::ostream& out, std::ostream& err);

}  // namespace app
