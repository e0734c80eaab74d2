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

/// Plays every sitting of a game (parseGame) in turn, each on a world of its own, and gives what each came
/// to; `breaks` gets, for each later sitting whose head is not where the replay of the one before left the
/// game, why (headMismatch).
std::vector<Outcome> playGame(const std::vector<GameRecord>& sittings, const engine::SceneBuilder& registerScenes,
                              uint64_t maxSteps, std::vector<std::string>& breaks);

/// Where a replay differs from the end its record claims, in words; empty when the record has an end and
/// the replay reproduced it (score, steps, board hash, and the highest die where the record has it), its
/// inputs match their digest and it comes from this build's version.
std::vector<std::string> mismatches(const GameRecord& record, const Outcome& replayed);

/// The most steps a whole game of `mode` may take: its longest plausible game, with room to spare (an easy
/// board is the largest and lasts longest: three hours; medium two; hard, and anything else, one; at 60
/// steps a second).
uint64_t stepLimitForMode(int mode);

/// Bounds on the work a record may ask of a service.
struct Limits {
    size_t maxBytes = 1 << 20;  ///< a record file bigger than this is not read
    /// Steps of the whole game; 0: its mode's, stepLimitForMode.
    uint64_t maxSteps = 0;
    uint64_t stepsFor(int mode) const { return maxSteps ? maxSteps : stepLimitForMode(mode); }
};

/// The keys a service checks a record's signatures with.
struct VerifyKeys {
    std::string rewardKey;  ///< the ad networks' reward key (setting ads.reward_key)
};

/// Why an issued game is refused, in words a player can read.
inline constexpr const char* kNotStartedHere = "this game was not started here";
inline constexpr const char* kOtherBoard = "this game was started for another board or mode";
inline constexpr const char* kNotNewStart = "this game does not begin where a new game begins";
inline constexpr const char* kNoReceipt = "a reward in this game has no valid receipt";
inline constexpr const char* kBrokenChain = "the sittings of this game do not follow on from each other";

/// Whether `recordText` is the record of a game of this build that ended with `score`: read, bounded by
/// `limits`, replayed with the game's scenes and matched against its end line.
platform::RecordVerdict verifyRecord(const std::string& recordText, int score, const Limits& limits = {});

/// The same check in slices: the first advance() reads the record and makes its cheap checks (and opens the
/// replay's world, its first step), each advance then replays at most its budget of frames. verifyRecord
/// is this with one unbounded advance, so the two give the same verdicts.
std::unique_ptr<platform::RecordCheck> startRecordCheck(std::string recordText, int score, const Limits& limits = {});

/// Whether `recordText` is the whole record of the game started from `issued` (every sitting of it) and
/// ended with `score`: it names issued.gameId, is of issued.mode (and of its day, for a daily start), its
/// first sitting starts from the random state issued.seed gives and as a new game starts (empty board, score
/// 0, charges no higher than the game holds), each later sitting names the one before by its digest and
/// starts where the replay of the one before left the game (its random state and its board), every reward
/// carries a receipt valid under `keys.rewardKey`, and the whole game replays to `score` and its end. Who
/// the start was issued to, and whether it was spent or has expired, only the service knows.
platform::RecordVerdict verifyIssuedGame(const std::string& recordText, int score, const platform::IssuedStart& issued,
                                         const VerifyKeys& keys, const Limits& limits = {});
/// The same check in slices, as startRecordCheck is to verifyRecord.
std::unique_ptr<platform::RecordCheck> startIssuedGameCheck(std::string recordText, int score,
                                                            const platform::IssuedStart& issued, const VerifyKeys& keys,
                                                            const Limits& limits = {});

/// Where the head of `next` (a later sitting) differs from what the replay of the sitting before reached in
/// `replayed` (its world, once that sitting has been played): its random state and its board. Empty when
/// it follows on.
std::string headMismatch(const GameRecord& next, engine::World& replayed);

/// Gives the embedded leaderboard service of this world's run verifyRecord as its verifier (and
/// startRecordCheck as its sliced one); set before the online-scores services are made (at start).
void verifyPostedScores(engine::World& w);

}  // namespace replay
