#pragma once
// UTC calendar days written YYYY-MM-DD, from seconds since 1970 and back, on the proleptic Gregorian
// calendar (Howard Hinnant's days-from-civil algorithms). Header only: the game, its records and the score
// server (which links no engine) name days the same way.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace engine {

inline constexpr int64_t kSecondsPerDay = 86400;

/// Days since 1970-01-01 of a civil date.
inline int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

/// The civil date of a day counted from 1970-01-01.
inline void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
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

/// Days since 1970-01-01 of a moment, rounded down.
inline int64_t dayNumberOf(int64_t secondsSince1970) {
    return secondsSince1970 >= 0 ? secondsSince1970 / kSecondsPerDay
                                 : -((-secondsSince1970 + kSecondsPerDay - 1) / kSecondsPerDay);
}

/// The UTC day of a moment, YYYY-MM-DD.
inline std::string utcDayOf(int64_t secondsSince1970) {
    int64_t y;
    unsigned m, d;
    civilFromDays(dayNumberOf(secondsSince1970), y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", (long long)y, m, d);
    return text;
}

/// The first second of a day written YYYY-MM-DD (a real date of the years 1970 to 9999); nothing otherwise.
inline std::optional<int64_t> utcDayStart(const std::string& day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (day[i] < '0' || day[i] > '9') return std::nullopt;
    const int y = std::stoi(day.substr(0, 4));
    const unsigned m = unsigned(std::stoi(day.substr(5, 2))), d = unsigned(std::stoi(day.substr(8, 2)));
    if (y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const int64_t start = daysFromCivil(y, m, d) * kSecondsPerDay;
    // 2027-02-30 is no day: it would read back as another one.
    if (utcDayOf(start) != day) return std::nullopt;
    return start;
}

}  // namespace engine
