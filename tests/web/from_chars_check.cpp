// engine::fromChars as this build has it (libc++ 13 has no from_chars for double, so strtod in musl reads the
// text): every case reads as the standard from_chars reads it. The native tests compare the same fallback
// with the standard one of their own library; this one runs where the fallback is the one in use.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "engine/from_chars.h"

namespace {

struct Case {
    std::string text;
    std::errc ec;
    double value;  // what is read; for an error, what the call must leave alone
    int used;      // characters read
};

constexpr double kUntouched = -12345.0;
constexpr std::errc kOk{}, kInvalid = std::errc::invalid_argument, kRange = std::errc::result_out_of_range;
const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

const std::vector<Case> kCases = {
    {"0", kOk, 0.0, 1}, {"-0", kOk, -0.0, 2}, {"42", kOk, 42, 2}, {"-7", kOk, -7, 2}, {"0.5", kOk, 0.5, 3},
    {".5", kOk, 0.5, 2}, {"5.", kOk, 5, 2}, {"-.25", kOk, -0.25, 4}, {"3.14159", kOk, 3.14159, 7},
    {"1e3", kOk, 1000, 3}, {"1E-3", kOk, 0.001, 4}, {"2.5e+2", kOk, 250, 6}, {"1e", kOk, 1, 1}, {"1e+", kOk, 1, 1},
    {"12abc", kOk, 12, 2}, {"7 ", kOk, 7, 1}, {"1.5.5", kOk, 1.5, 3}, {"inf", kOk, kInf, 3},
    {"-inf", kOk, -kInf, 4}, {"INF", kOk, kInf, 3}, {"infinity", kOk, kInf, 8}, {"nan", kOk, kNan, 3},
    {"-nan", kOk, -kNan, 4}, {"0x10", kOk, 0, 1}, {"-0x1p3", kOk, -0.0, 2}, {"0X", kOk, 0, 1},
    {"1.7976931348623157e308", kOk, 1.7976931348623157e308, 22}, {"4.9e-324", kOk, 4.9406564584124654e-324, 8},
    {"1e-310", kOk, 1e-310, 6}, {"0.1000000000000000055511151231257827", kOk, 0.1, 36},
    {"1e400", kRange, kUntouched, 5}, {"-1e400", kRange, kUntouched, 6}, {"1e-400", kRange, kUntouched, 6},
    {"", kInvalid, kUntouched, 0}, {"-", kInvalid, kUntouched, 0}, {"+1", kInvalid, kUntouched, 0},
    {" 1", kInvalid, kUntouched, 0}, {"\t2", kInvalid, kUntouched, 0}, {"--1", kInvalid, kUntouched, 0},
    {"abc", kInvalid, kUntouched, 0}, {".", kInvalid, kUntouched, 0}, {"-.", kInvalid, kUntouched, 0},
    {"e5", kInvalid, kUntouched, 0},
};

bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

int main() {
    int failed = 0;
    for (const Case& c : kCases) {
        double v = kUntouched;
        const auto r = engine::fromChars(c.text.data(), c.text.data() + c.text.size(), v);
        const int used = int(r.ptr - c.text.data());
        if (r.ec != c.ec || used != c.used || !same(v, c.value)) {
            ++failed;
            std::printf("FAIL  \"%s\": read %.17g, %d characters, error %d; expected %.17g, %d, error %d\n",
                        c.text.c_str(), v, used, int(r.ec), c.value, c.used, int(c.ec));
        }
    }
    std::printf("%d passed, %d failed\n", int(kCases.size()) - failed, failed);
    return failed ? 1 : 0;
}
