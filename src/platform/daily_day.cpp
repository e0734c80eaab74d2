#include "platform/daily_day.h"

#include <chrono>

#include "engine/world.h"

namespace platform {

namespace {

// Days from 1970-01-01 to a civil date and back (Howard Hinnant's algorithms, proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

constexpr int64_t kDay = 86400;

uint64_t fnv1a(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::string utcDayOf(int64_t secondsSince1970) {
    const int64_t days = secondsSince1970 >= 0 ? secondsSince1970 / kDay : -((-secondsSince1970 + kDay - 1) / kDay);
    int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char text[32];
    snprintf(text, sizeof text, "%04lld-%02u-%02u", (long long)y, m, d);
    return text;
}

std::optional<int64_t> dayStartOf(const std::string& day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (day[i] < '0' || day[i] > '9') return std::nullopt;
    const int y = std::stoi(day.substr(0, 4));
    const unsigned m = unsigned(std::stoi(day.substr(5, 2))), d = unsigned(std::stoi(day.substr(8, 2)));
    if (y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const int64_t start = daysFromCivil(y, m, d) * kDay;
    // 2027-02-30 is no day: it would read back as another one.
    if (utcDayOf(start) != day) return std::nullopt;
    return start;
}

std::string dailyBoardOf(const std::string& day) { return "Daily-" + day; }

bool isDailyBoard(const std::string& statistic) { return statistic.rfind("Daily-", 0) == 0; }

uint64_t practiceSeedOf(const std::string& day) { return fnv1a("practice-" + day); }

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
    const int64_t noon = *start + kDay / 2;
    w.run().get<DayClock>().now = [noon] { return noon; };
    return true;
}

}  // namespace platform
