#pragma once
// The player's statistics: per mode the games finished, the best and the total of their scores and the
// highest die any of them reached, and the time played in every mode. The records folder keeps only the last
// kRecordsKept games and the best of each mode (records/records_folder.h), so the counts live in a small
// summary of their own beside the records (kStatisticsFile), to which every finished game's record is added.
// The statistics read records through their text format only; the recorder (game_recorder.h) counts each
// game here when it ends.
//
// "Games played" are finished games (a record with its end line). A game left for the menu and continued
// later is one game, counted when it ends, with the time and dice of its last sitting (the record the
// continued game started); a game never finished is not counted.
//
// The summary names the newest record it has counted, and every read adds the finished records that come
// after it, so a game whose end line was written but whose summary update was cut off by a kill is counted
// at the next read, and counted once. A missing summary is built from the records in the folder (the kept
// games, and the mode's best where its game is no longer kept); a damaged one is moved aside
// ("<file>.damaged") and built again the same way, with a log line. It is written to a temporary file, synced
// and renamed over (engine/safe_file.h), so a kill, a full disk or a power cut never leaves half of one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/log.h"
#include "records/record_format.h"

inline constexpr const char* kStatisticsFile = "statistics.txt";

struct GameStatistics {
    struct Mode {
        int played = 0;
        int best = 0;
        int64_t totalScore = 0;
        int highestDie = 0;  ///< 0 while no game of the mode said (records from before it was kept)
        bool operator==(const Mode&) const = default;
    };
    std::array<Mode, 3> modes{};  ///< modes 1 (easy) to 3 (hard)
    uint64_t steps = 0;           ///< frames of 1/60 s that the counted games ran, every mode
    std::string countedThrough;   ///< file name of the newest record counted ("" none)
    bool operator==(const GameStatistics&) const = default;

    Mode& mode(int m) { return modes.at(size_t(m - 1)); }
    const Mode& mode(int m) const { return modes.at(size_t(m - 1)); }
    bool empty() const { return modes[0].played + modes[1].played + modes[2].played == 0; }
    /// Adds one finished game (a record with its end).
    void count(const GameRecord& r);
};

std::string formatStatistics(const GameStatistics& s);
/// The summary's lines followed by the check line that vouches for them.
std::string withStatisticsCheck(const std::string& lines);
/// Reads a summary; nothing, with `why` set, for a text that is not a whole one.
std::optional<GameStatistics> parseStatistics(const std::string& text, std::string& why);

/// The summary of the records in `folder`, with every finished record it had not counted added; written back
/// when that changed it, under the folder's lock (engine/safe_file.h). Nothing is read or written for an
/// empty folder name. A write that fails is logged, or, given `notWritten`, said there instead (the
/// recorder tries again at the next save and logs a run of failures once).
GameStatistics updateStatistics(const std::string& folder, engine::Log& log, std::string* notWritten = nullptr);
