#pragma once
// The files of a records folder, by name: the recorder writes them, the statistics count them, the menu's
// "Watch your best game" and the post of a best score read a mode's best. A game's record is named
// "game-<nanoseconds since 1970, 20 digits>.rec", so names sort by the time the game started; the folder
// keeps the newest kRecordsKept of them and, per mode, a copy of the best finished game ("best-mode<M>.rec").
#include <cstdint>
#include <string>

inline constexpr int kRecordsKept = 20;

/// The file name of the record of a game started at `nanoseconds` since 1970.
std::string gameRecordName(int64_t nanoseconds);
/// A game's record, by its file name (not a mode's best, not the statistics).
bool isGameRecordName(const std::string& fileName);
/// A mode's best, by its file name.
bool isBestRecordName(const std::string& fileName);

/// The copy of a mode's best finished game in a records folder ("best-mode<M>.rec").
std::string bestRecordPath(const std::string& folder, int mode);
