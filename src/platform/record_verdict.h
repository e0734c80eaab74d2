#pragma once
// The answer to whether a posted value came from the game in a record (a game record's text, see
// records/record_format.h). The check replays the game, which only the layers above the platform can do; the
// leaderboard services below them and the score server beside them take the answer in this one form.
#include <string>

namespace platform {

struct RecordVerdict {
    bool verified = false;
    std::string why;  ///< when not verified, the reason, for the player and the log
};

}  // namespace platform
