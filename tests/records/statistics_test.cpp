// The statistics summary beside the records: every finished game is counted once, an unfinished one never,
// the counts outlive the records the folder lets go, and a damaged summary is moved aside and counted again
// from the records there. And how the screen writes the numbers for players.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/game_recorder.h"
#include "game/game_statistics.h"
#include "records/record_format.h"
#include "records/records_folder.h"
#include "scenes/scenes.h"
#include "screens/statistics_screen.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

/// The records folder of one test, with the statistics summary in it.
struct Folder : TempFolder {
    explicit Folder(const std::string& name) : TempFolder("statistics-" + name) {}
    fs::path summary() const { return dir / kStatisticsFile; }
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

/// A game of the record folder, as the game writes it: game number n names it (its start time).
struct Game {
    int n;
    int mode;
    int score;
    uint64_t steps;
    std::optional<int> highest;  ///< none: an end line as written before the highest die was kept
    bool finished = true;
};

std::string recordText(const Game& g) {
    GameRecord r;
    r.version = "1.0.0";
    r.mode = g.mode;
    r.seed = engine::Random(uint64_t(g.n)).state();
    r.inputs.push_back({GameRecord::Input::Kind::Down, 5, 10, 20, 0});
    std::string text = formatRecordHead(r) + formatRecordInput(r.inputs[0]);
    if (g.finished) text += formatRecordEnd({g.score, g.steps, 1, inputsDigest(r.inputs), g.highest});
    return text;
}

std::string recordName(int n) {
    char name[40];
    std::snprintf(name, sizeof name, "game-%020d.rec", n);
    return name;
}

void writeGame(const Folder& f, const Game& g) { writeFile(f.dir / recordName(g.n), recordText(g)); }

GameStatistics::Mode mode(int played, int best, int64_t total, int highest) { return {played, best, total, highest}; }

TEST(Statistics, TheSummaryCountsFinishedGamesOnceFromTheRecordsThere) {
    struct Case {
        const char* name;
        std::function<void(const Folder&)> setUp;
        std::array<GameStatistics::Mode, 3> modes;
        uint64_t steps;
        const char* logged;  ///< a line the update must log ("" none)
    };
    const Case cases[] = {
        {"no records", [](const Folder&) {}, {}, 0, ""},
        {"finished and unfinished games",
         [](const Folder& f) {
             writeGame(f, {1, 1, 10, 600, 4});
             writeGame(f, {2, 1, 30, 1200, 6});
             writeGame(f, {3, 1, 99, 0, 7, false});  // left or killed: never counted
             writeGame(f, {4, 3, 7, 60, kFinalDie});
         },
         {mode(2, 30, 40, 6), {}, mode(1, 7, 7, kFinalDie)},
         1860,
         ""},
        {"an end line from before the highest die was kept",
         [](const Folder& f) { writeGame(f, {1, 2, 12, 120, std::nullopt}); },
         {GameStatistics::Mode{}, mode(1, 12, 12, 0), {}},
         120,
         ""},
        {"the mode's best, whose own record was let go, is a game of its own; one still kept is not",
         [](const Folder& f) {
             writeGame(f, {5, 1, 20, 100, 5});
             writeFile(f.dir / "best-mode1.rec", recordText({1, 1, 50, 300, 6}));
             writeFile(f.dir / "best-mode2.rec", recordText({6, 2, 40, 200, 3}));
             writeGame(f, {6, 2, 40, 200, 3});
         },
         {mode(2, 50, 70, 6), mode(1, 40, 40, 3), {}},
         600,
         ""},
        {"the summary keeps the games the folder let go and adds those after the newest it counted",
         [](const Folder& f) {
             GameStatistics old;
             old.mode(1) = mode(30, 500, 6000, 7);
             old.steps = 100000;
             old.countedThrough = recordName(4);
             writeFile(f.summary(), formatStatistics(old));
             writeGame(f, {4, 1, 200, 900, 5});  // counted already
             // Its end line was written, then the game was killed before the summary was: counted now.
             writeGame(f, {6, 1, 600, 1000, kFinalDie});
         },
         {mode(31, 600, 6600, kFinalDie), {}, {}},
         101000,
         ""},
        {"a damaged summary is moved aside and counted again from the records",
         [](const Folder& f) {
             writeFile(f.summary(), "dicefuse-statistics 1\ncounted-th");
             writeGame(f, {1, 3, 9, 60, 2});
         },
         {GameStatistics::Mode{}, {}, mode(1, 9, 9, 2)},
         60,
         "is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f("table");
        c.setUp(f);
        const std::string damaged = fs::exists(f.summary()) ? readFile(f.summary()) : "";
        engine::Log log;
        const GameStatistics s = updateStatistics(f.dir.string(), log);
        EXPECT_EQ(s.modes, c.modes);
        EXPECT_EQ(s.steps, c.steps);
        const std::string logged = std::accumulate(log.lines().begin(), log.lines().end(), std::string());
        if (*c.logged) {
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
            EXPECT_EQ(readFile(f.summary().string() + ".damaged"), damaged);  // kept, not overwritten
        } else {
            EXPECT_EQ(logged, "");
        }
        // What it counted is on disk, and a second count adds nothing and writes nothing.
        EXPECT_EQ(fs::exists(f.summary()), !s.empty());
        const std::string written = fs::exists(f.summary()) ? readFile(f.summary()) : "";
        engine::Log again;
        EXPECT_EQ(updateStatistics(f.dir.string(), again), s);
        EXPECT_EQ(fs::exists(f.summary()) ? readFile(f.summary()) : "", written);
        EXPECT_TRUE(again.lines().empty());
    }
}

// Any change to a summary's bytes is seen, so a summary is either read whole or counted again.
TEST(Statistics, ASummaryWithAnyChangeDoesNotRead) {
    GameStatistics s;
    s.mode(2) = mode(3, 120, 300, 6);
    s.steps = 5000;
    s.countedThrough = recordName(9);
    const std::string text = formatStatistics(s);
    std::string why;
    const auto read = parseStatistics(text, why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(*read, s);
    const struct {
        const char* name;
        std::string text;
    } damaged[] = {
        {"empty", ""},
        {"cut", text.substr(0, text.size() / 2)},
        {"no last newline", text.substr(0, text.size() - 1)},
        {"a count changed", std::regex_replace(text, std::regex("mode 2 3 "), "mode 2 4 ")},
        {"a line added", text + "mode 1 1 1 1 1\n"},
        {"not a summary", "hello\n"},
    };
    for (const auto& d : damaged) {
        EXPECT_FALSE(parseStatistics(d.text, why)) << d.name;
        EXPECT_FALSE(why.empty()) << d.name;
    }
}

/// The numbers of the "game N: score S, ..." lines of an autoplay run.
std::vector<int> scores(const std::string& out) {
    std::vector<int> s;
    const std::regex line("game [0-9]+: score ([0-9]+),");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) s.push_back(std::stoi((*it)[1]));
    return s;
}

// The real path: games the bot plays and finishes are counted as their records end, well beyond the records
// the folder keeps, and each record's highest die is one its replay reaches too (the records tests replay them).
TEST(Statistics, EveryFinishedGameIsCountedBeyondTheRecordsKept) {
    Folder f("autoplay");
    std::ostringstream out, err;
    const int games = kRecordsKept + 3;
    ASSERT_EQ(app::autoplayCommand({"--mode", "3", "--games", std::to_string(games), "--seed", "7", "--records",
                                    f.dir.string()},
                                   registerScenes, out, err),
              0)
        << err.str();
    const std::vector<int> played = scores(out.str());
    ASSERT_EQ(played.size(), size_t(games));
    engine::Log log;
    const GameStatistics s = updateStatistics(f.dir.string(), log);
    EXPECT_EQ(s.mode(3), mode(games, *std::max_element(played.begin(), played.end()),
                              std::accumulate(played.begin(), played.end(), int64_t(0)), s.mode(3).highestDie));
    EXPECT_GE(s.mode(3).highestDie, 4);  // the bot's games merge well beyond a 3
    EXPECT_EQ(s.mode(1), GameStatistics::Mode{});
    EXPECT_GT(s.steps, uint64_t(games) * 600);  // no game of the bot ends within ten seconds
    EXPECT_TRUE(log.lines().empty());
}

// The records' order and the counts follow the folder's numbers, not the clock: a game played with the clock
// set back is counted and its record kept as the newest; one played ten years ahead stops no later count.
TEST(Statistics, AClockSetBackOrAheadChangesNoCountAndNoRecord) {
    Folder f("clock");
    const int64_t now = 1'767'225'600'000'000'000;  // 2026-01-01
    const int64_t year = 365LL * 24 * 3600 * 1'000'000'000;
    int64_t clock = now;
    setRecordClock([&clock] { return clock += 1'000'000; });
    const auto play = [&](int games, int seed) {
        std::ostringstream out, err;
        EXPECT_EQ(app::autoplayCommand({"--mode", "3", "--games", std::to_string(games), "--seed", std::to_string(seed),
                                        "--records", f.dir.string()},
                                       registerScenes, out, err),
                  0)
            << err.str();
    };
    const auto newestRecord = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(f.dir))
            if (isGameRecordName(e.path().filename().string())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names.empty() ? std::string() : names.back();
    };
    const auto played = [&] {
        engine::Log log;
        return updateStatistics(f.dir.string(), log).mode(3).played;
    };
    play(kRecordsKept, 3);  // a full folder: the next record lets the oldest go
    ASSERT_EQ(played(), kRecordsKept);

    clock = now - year;
    play(1, 4);
    const std::string setBack = newestRecord();
    EXPECT_EQ(played(), kRecordsKept + 1) << "a game played with the clock set back is counted";
    EXPECT_NE(setBack.find(std::to_string(now - year).substr(0, 6)), std::string::npos) << setBack;

    clock = now + 10 * year;
    play(1, 5);
    EXPECT_EQ(played(), kRecordsKept + 2);
    clock = now;
    play(2, 6);
    EXPECT_EQ(played(), kRecordsKept + 4) << "a game played ten years ahead stops no later count";
    size_t kept = 0;
    for (const auto& e : fs::directory_iterator(f.dir)) kept += isGameRecordName(e.path().filename().string());
    EXPECT_EQ(kept, size_t(kRecordsKept));
    setRecordClock(nullptr);
}

TEST(Statistics, NumbersReadAsPlayersExpect) {
    const struct {
        int64_t total;
        int played;
        const char* average;
    } averages[] = {{0, 0, "-"}, {0, 3, "0"}, {49, 4, "12.3"}, {48, 4, "12"}, {199, 2, "99.5"},
                    {1999, 20, "100"}, {1009, 10, "101"}, {2000, 3, "667"}, {2001, 2, "1001"}};
    for (const auto& a : averages) EXPECT_EQ(formatAverage(a.total, a.played), a.average) << a.total << "/" << a.played;
    const struct {
        uint64_t steps;
        const char* time;
    } times[] = {{0, "0 min"},          {59 * 60, "under 1 min"},     {60 * 60, "1 min"},
                 {59 * 3600 + 3599, "59 min"}, {3600 * 60, "1 h 00 min"}, {(125 * 60 + 30) * 60, "2 h 05 min"}};
    for (const auto& t : times) EXPECT_EQ(formatPlayTime(t.steps), t.time) << t.steps;
    EXPECT_EQ(formatHighestDie(0), "-");
    EXPECT_EQ(formatHighestDie(6), "6");
    EXPECT_EQ(formatHighestDie(kFinalDie), "Final");
}

}  // namespace
