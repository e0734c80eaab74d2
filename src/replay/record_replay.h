#pragma once
// Playing a game record again with the game's headless core, and the check built on it that a score came
// from the game its record describes. No window and no SDL: `dicefuse replay`, the embedded leaderboard
// service and the score server (dicefuse-scores) all use it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/world.h"
#include "platform/record_verdict.h"
#include "records/record_format.h"

namespace replay {

/// The build's version as the records carry it.
const char* buildVersion();

/// Why a record whose board a script set up (a `staged` line) neither matches nor verifies.
inline constexpr const char* kStaged = "the board was set up by a script, not played (it cannot be replayed)";

/// What the replayed game came to.
struct Outcome {
    int score = 0;
    uint64_t steps = 0;    ///< steps played (the recorded end's count when the game ended)
    bool over = false;     ///< the game ended (game over) within the steps played
    uint64_t boardHash = 0;
    std::optional<int> highestDie;  ///< the highest die the game reached, when it ended
};

/// Plays `record` on a fresh headless world with the scenes `registerScenes` makes, on a store of its own
/// (the record gives the board everything it reads), for the record's steps but never more than `maxSteps`.
/// A game with an end is played to its recorded length; one without an end, to its last input.
Outcome play(const GameRecord& record, const engine::SceneBuilder& registerScenes, uint64_t maxSteps);

/// The game id of the start a record's game began from, and the check of a record against the start the
/// service issued for it (it begins as that start does, then verifyRecord).
std::optional<std::string> gameIdFromStartEntries(const std::string& recordText);
platform::RecordVerdict verifyIssuedFromStartEntries(const std::string& recordText, int score,
                                                     const platform::IssuedStart& issued);

/// Where a replay differs from the end its record claims, in words; empty when the record has an end and
/// the replay reproduced it (score, steps, board hash, and the highest die where the record has it), its
/// inputs match their digest and it comes from this build's version.
std::vector<std::string> mismatches(const GameRecord& record, const Outcome& replayed);

/// Bounds on the work a record may ask of a service.
struct Limits {
    size_t maxBytes = 1 << 20;      ///< a record file bigger than this is not read
    uint64_t maxSteps = 216'000;    ///< an hour of play at 60 steps a second
};

/// Whether `recordText` is the record of a game of this build that ended with `score`: read, bounded by
/// `limits`, replayed with the game's scenes and matched against its end line.
platform::RecordVerdict verifyRecord(const std::string& recordText, int score, const Limits& limits = {});

/// The same check in slices: the first advance() reads the record and makes its cheap checks (and opens the
/// replay's world, its first step), each advance then replays at most its budget of frames. verifyRecord
/// is this with one unbounded advance, so the two give the same verdicts.
std::unique_ptr<platform::RecordCheck> startRecordCheck(std::string recordText, int score, const Limits& limits = {});

/// Gives the embedded leaderboard service of this world's run verifyRecord as its verifier (and
/// startRecordCheck as its sliced one); set before the online-scores services are made (at start).
void verifyPostedScores(engine::World& w);

}  // namespace replay
