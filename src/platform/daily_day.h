#pragma once
// The calendar of the daily challenge: days are UTC dates written YYYY-MM-DD, each with a board of its own
// ("Daily-YYYY-MM-DD"). What day it is comes from the run's clock (the system's, unless a test or a script
// sets a day), never from the wall clock read here and there, so a headless run plays any day it is told.
//
// The practice game of a day is what a player without the service gets: its seed and mode follow from the
// date alone, so every copy of the game (the window, the page, a phone offline) deals the same first pieces
// on the same day, and none of it needs a server.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace platform {

/// The UTC day of a moment (seconds since 1970).
std::string utcDayOf(int64_t secondsSince1970);
/// The first second of a day written YYYY-MM-DD (a real date of the years 1970 to 9999); nothing otherwise.
std::optional<int64_t> dayStartOf(const std::string& day);
/// The day's board: "Daily-" and the day.
std::string dailyBoardOf(const std::string& day);
/// Whether a statistic is a day's board (those rank only scores verified from a start the service issued).
bool isDailyBoard(const std::string& statistic);
/// The practice game of a day: FNV-1a of "practice-YYYY-MM-DD" for its seed, and a mode (1 to 3) from the
/// same digest.
uint64_t practiceSeedOf(const std::string& day);
int practiceModeOf(const std::string& day);

/// The run's clock of days (World::run()): seconds since 1970, UTC.
struct DayClock {
    std::function<int64_t()> now;  ///< empty: the system's clock
};
int64_t nowSeconds(engine::World& w);
std::string today(engine::World& w);
/// From now on the run's clock stands at noon of `day` (false, nothing changed, for a text that is no day).
bool setDay(engine::World& w, const std::string& day);

}  // namespace platform
