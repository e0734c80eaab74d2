#pragma once
// Names shared by the online-scores components.

struct Constants {
    /// The leaderboard service statistic that holds the game's score; every post and every page uses it.
    static constexpr const char* LeaderboardName = "Default";
};
