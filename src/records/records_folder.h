#pragma once
// The files of a records folder, by name: the recorder writes them, the statistics count them, the menu's
// "Watch your best game" and the post of a best score read a mode's best. A game's record is named
// "game-<number, 20 digits>-<nanoseconds since 1970>.rec". The number orders the records and the clock
// never moves it: each new number is one more than the highest the folder has seen (its records' names and
// the statistics' newest counted one), so a clock set back or ahead changes no order and no count; the time
// is there for a person reading the folder. Records named by an older build ("game-<nanoseconds, 20
// digits>.rec") read their time as their number, and the numbers go on above them. The folder keeps the
// newest kRecordsKept records and, per mode, a copy of the best finished game ("best-mode<M>.rec").
#include <cstdint>
#include <optional>
#include <string>

inline constexpr int kRecordsKept = 20;

/// The file name of record number `number`, of a game started at `nanoseconds` since 1970.
std::string gameRecordName(uint64_t number, int64_t nanoseconds);
/// The number of a game record's file name (nothing for another name).
std::optional<uint64_t> gameRecordNumber(const std::string& fileName);
/// A game's record, by its file name (not a mode's best, not the statistics).
bool isGameRecordName(const std::string& fileName);
/// A mode's best, by its file name.
bool isBestRecordName(const std::string& fileName);

/// The copy of a mode's best finished game in a records folder ("best-mode<M>.rec").
std::string bestRecordPath(const std::string& folder, int mode);
