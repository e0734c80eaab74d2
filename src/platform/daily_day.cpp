/*
 * Turns UTC days into board names and practice games, and answers what day it is from the run's
 * DayClock. today() goes through nowSeconds(), so a day fixed by setDay() reaches both.
 */
#include "platform/daily_day.h"

#include <chrono>

#include "engine/utc_day.h"
#include "engine/world.h"

namespace platform {

namespace {


uint64_t fnv1a(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : text) {
        // The unsigned char keeps a byte above 0x7F from sign-extending into the upper bits of h;
        // the multiplication wraps modulo 2^64.
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::string utcDayOf(int64_t secondsSince1970) { return engine::utcDayOf(secondsSince1970); }

std::optional<int64_t> dayStartOf(const std::string& day) { return engine::utcDayStart(day); }

std::string dailyBoardOf(const std::string& day) { return "Daily-" + day; }

bool isDailyBoard(const std::string& statistic) { return statistic.rfind("Daily-", 0) == 0; }

uint64_t practiceSeedOf(const std::string& day) { return fnv1a("practice-" + day); }

// Hashes a text of its own, not the seed's; the remainder 0 to 2 becomes mode 1 to 3.
int practiceModeOf(const std::string& day) { return 1 + int(fnv1a("practice-mode-" + day) % 3); }

int64_t nowSeconds(engine::World& w) {
    const DayClock& clock = w.run().get<DayClock>();
    if (clock.now) return clock.now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string today(engine::World& w) { return utcDayOf(nowSeconds(w)); }

bool setDay(engine::World& w, const std::string& day) {
    const std::optional<int64_t> start = dayStartOf(day);
    if (!start) return false;
    const int64_t noon = *start + engine::kSecondsPerDay / 2;
    // Captured by value, so the clock stands still.
    w.run().get<DayClock>().now = [noon] { return noon; };
    return true;
}

}  // namespace platform
