// The shims that let the game build with a standard library that lacks a piece (engine/from_chars.h,
// engine/threads.h). The native build holds each fallback to the standard piece it stands in for.
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/from_chars.h"
#include "engine/threads.h"

namespace {

struct Read {
    double value;
    std::ptrdiff_t used;
    std::errc ec;
};

Read readWith(std::from_chars_result (*parse)(const char*, const char*, double&), const std::string& text) {
    double v = -12345.0;  // what an error must leave alone
    const auto r = parse(text.data(), text.data() + text.size(), v);
    return {v, r.ptr - text.data(), r.ec};
}

std::from_chars_result standard(const char* first, const char* last, double& v) { return std::from_chars(first, last, v); }

// What the script driver reads (numbers, times, coordinates) and what it must refuse as from_chars does.
const std::vector<std::string> kTexts = {
    "0", "-0", "1", "42", "-7", "0.5", ".5", "5.", "-.25", "3.14159", "1e3", "1E-3", "2.5e+2", "1e", "1e+",
    "12abc", "7 ", "1.5.5", "inf", "-inf", "INF", "infinity", "nan", "-nan", "1e400", "-1e400", "0x10", "-0x1p3",
    "0X", "", "-", "+1", " 1", "\t2", "--1", "abc", ".", "-.", "e5", "123456789012345678901234567890",
    "0.1000000000000000055511151231257827", "1.7976931348623157e308", "4.9e-324", "1e-310", "1e-400"};

TEST(PortabilityTest, StrtodReadsWhatFromCharsReads) {
    for (const std::string& text : kTexts) {
        SCOPED_TRACE("\"" + text + "\"");
        const Read want = readWith(standard, text);
        const Read got = readWith(engine::strtodChars, text);
        EXPECT_EQ(got.ec, want.ec);
        EXPECT_EQ(got.used, want.used);
        if (std::isnan(want.value))
            EXPECT_TRUE(std::isnan(got.value));
        else
            EXPECT_EQ(got.value, want.value);
        EXPECT_EQ(std::signbit(got.value), std::signbit(want.value));
    }
}

TEST(PortabilityTest, StrtodNeverReadsPastTheEnd) {
    // The text goes on past `last`: only what comes before it counts.
    const char text[] = "1.2345e2";
    for (const auto& [length, want] : std::vector<std::pair<size_t, double>>{{3, 1.2}, {1, 1.0}, {6, 1.2345}}) {
        double v = 0;
        const auto r = engine::strtodChars(text, text + length, v);
        EXPECT_EQ(r.ec, std::errc()) << length;
        EXPECT_EQ(r.ptr, text + length) << length;
        EXPECT_EQ(v, want) << length;
    }
}

TEST(PortabilityTest, FromCharsIsTheStandardOneHere) {
    // The game's entry point reads like the standard one on this build, whichever it uses.
    for (const std::string& text : kTexts) {
        SCOPED_TRACE("\"" + text + "\"");
        const Read want = readWith(standard, text);
        const Read got = readWith(engine::fromChars, text);
        EXPECT_EQ(got.ec, want.ec);
        EXPECT_EQ(got.used, want.used);
        if (!std::isnan(want.value)) {
            EXPECT_EQ(got.value, want.value);
        }
    }
}

TEST(PortabilityTest, AsideWorkRunsOnceAndGivesItsResult) {
    std::atomic<int> runs{0};
    auto later = engine::startAside([&runs] {
        ++runs;
        return std::string("verdict");
    });
    auto copy = later;
    EXPECT_EQ(later.get(), "verdict");
    EXPECT_EQ(copy.get(), "verdict");
    EXPECT_EQ(runs.load(), 1);
}

TEST(PortabilityTest, AsideWorkRunsOnItsOwnThreadWhereThereAreThreads) {
    ASSERT_TRUE(engine::kHaveThreads);  // every native build has them
    // Deferred work would run inside get(), on this thread.
    auto later = engine::startAside([] { return std::this_thread::get_id(); });
    EXPECT_NE(later.get(), std::this_thread::get_id());
}

}  // namespace
