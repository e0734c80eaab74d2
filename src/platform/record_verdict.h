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
