#pragma once
// The answer to whether a posted value came from the game in a record (a game record's text, see
// records/record_format.h). The check replays the game, which only the layers above the platform can do; the
// leaderboard services below them and the score server beside them take the answer in this one form.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct RecordVerdict {
    bool verified = false;
    std::string why;  ///< when not verified, the reason, for the player and the log
};

/// A start a leaderboard service issued for one new game: the game seeds the world's random source from
/// `seed` (engine::Random's portable seeding) as the board's game starts, and writes `gameId` into the
/// record's head. `daily` is the day (YYYY-MM-DD, UTC) for the day's start, empty otherwise.
struct IssuedStart {
    std::string gameId;   ///< 1 to 64 of [A-Za-z0-9_-]
    uint64_t seed = 0;
    std::string board;    ///< the statistic it ranks on ("Default", "Daily-2027-01-01")
    int mode = 0;         ///< 1 easy, 2 medium, 3 hard
    std::string daily;
};

/// A check under way, for a caller that cannot wait for a whole replay at once (a frame loop without
/// threads): each advance() does at most `budget` steps of it (one step: one frame of the replayed game)
/// and gives the verdict once there is one. Steps, not time: the share of each frame is the same on every
/// machine and in every test.
class RecordCheck {
public:
    virtual ~RecordCheck() = default;
    virtual std::optional<RecordVerdict> advance(uint64_t budget) = 0;
};

}  // namespace platform
