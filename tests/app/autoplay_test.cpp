// The autoplay bot: its merge prediction (the board model on the picture) against the board scene, its choice
// of drop (collapse first, turning a pair when only a turned pair fits), a whole game played through the touch
// path, and the command's report.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/commands.h"
#include "app/script_driver.h"
#include "backend/headless/headless_runtime.h"
#include "engine/object.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "scenes/scenes.h"

namespace {

/// A 5 x 5 picture, top row first ('.' free, '1'-'7' a die), as the row-major values the rule reads.
std::vector<int> values(const std::vector<std::string>& rows) {
    const int n = int(rows.size());
    std::vector<int> v(size_t(n * n), 0);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < n; ++c) {
            const char ch = rows[size_t(i)][size_t(c)];
            v[size_t((n - 1 - i) * n + c)] = ch == '.' ? 0 : ch - '0';
        }
    return v;
}

struct GroupCase {
    const char* what;
    std::vector<std::string> board;
    int row, col;  // the landed die
    int group;
};

const std::vector<GroupCase>& groupCases() {
    static const std::vector<GroupCase> cases = {
        {"empty cell", {".....", ".....", ".....", ".....", "....."}, 2, 2, 0},
        {"alone", {".....", ".....", "..3..", ".....", "....."}, 2, 2, 1},
        {"two equal side by side", {".....", ".....", "..33.", ".....", "....."}, 2, 2, 2},
        {"third at the end of a row", {".....", ".....", ".222.", ".....", "....."}, 2, 3, 3},
        {"third in the middle", {".....", ".....", ".222.", ".....", "....."}, 2, 2, 3},
        {"L through the neighbour", {".....", "...4.", "..44.", ".....", "....."}, 2, 2, 3},
        {"no second bend", {".....", "...44", "..44.", ".....", "....."}, 2, 2, 3},
        {"other values do not join", {".....", ".....", ".121.", ".....", "....."}, 2, 2, 1},
        {"runs on both sides and the column", {"..5..", "..5..", "55555", ".....", "....."}, 2, 2, 7},
        {"a run stops at a gap", {".....", ".....", "66.66", ".....", "....."}, 2, 1, 2},
        {"whole row", {".....", ".....", "11111", ".....", "....."}, 2, 0, 5},
    };
    return cases;
}

TEST(AutoplayRule, GroupSizeFollowsTheMergeRule) {
    for (const auto& c : groupCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::mergeGroupSize(values(c.board), 5, 5, c.row * 5 + c.col), c.group);
    }
}

TEST(AutoplayRule, PredictionAgreesWithTheBoard) {
    // The guard that the board model and the scene agree: the bot predicts from the picture alone; the real
    // board, built from the same picture and played by a finger, reads itself into the model through its cells
    // and plays the collapse out. A group of three or more scores 2 points per die; anything smaller nothing.
    for (const auto& c : groupCases()) {
        const int k = c.row * 5 + c.col;
        const std::vector<int> v = values(c.board);
        if (v[size_t(k)] == 0) continue;
        SCOPED_TRACE(c.what);
        std::string s = "mode 3\nload GamePlay\nadvance 1.2\n";
        for (int i = 0; i < 25; ++i)
            if (v[size_t(i)] && i != k) s += "place " + std::to_string(i) + " " + std::to_string(v[size_t(i)]) + "\n";
        s += "piece " + std::to_string(v[size_t(k)]) + "\nadvance 0.5\ndrop " + std::to_string(k) + "\nadvance 3\ndump\n";
        std::istringstream in(s);
        std::ostringstream out, err;
        ASSERT_EQ(app::scriptCommand({}, registerScenes, in, out, err), 0) << err.str();
        const auto dump = nlohmann::json::parse(out.str());
        EXPECT_EQ(dump["score"], c.group >= 3 ? 2 * c.group : 0);
    }
}

/// The board scene in mode 3 with the bot and a driver on the same world.
class BotBoard : public ::testing::Test {
protected:
    BotBoard()
        : rt_("", 7),
          driver_(rt_.world(), [this] { rt_.step(); }, out_),
          bot_(rt_.world(), [this] { rt_.step(); }, 11) {
        registerScenes(rt_.world());
        run("mode 3\nload GamePlay\nadvance 1.2\n");
    }
    void run(const std::string& text) {
        std::istringstream in(text);
        std::ostringstream err;
        ASSERT_EQ(driver_.run(in, err), 0) << err.str();
    }
    nlohmann::json dump() {
        out_.str("");
        run("dump\n");
        return nlohmann::json::parse(out_.str());
    }
    int plays(const std::string& clip) {
        int n = 0;
        for (const auto& p : rt_.sounds()) n += p.clip == clip;
        return n;
    }

    engine::HeadlessRuntime rt_;
    std::ostringstream out_;
    app::ScriptDriver driver_;
    app::AutoplayBot bot_;
};

TEST_F(BotBoard, PrefersADropThatCollapses) {
    run("place 11 2\nplace 12 2\npiece 2\nadvance 0.5\n");
    for (int i = 0; i < 20; ++i) {  // the choice among equals is random: it must always collapse
        const app::PlannedDrop m = bot_.plan();
        EXPECT_EQ(m.group, 3);
        EXPECT_TRUE(m.cell == 10 || m.cell == 13 || m.cell == 6 || m.cell == 7 || m.cell == 16 || m.cell == 17)
            << m.cell;
        EXPECT_EQ(m.turns, 0);
    }
}

TEST_F(BotBoard, TurnsAPairWhenOnlyAColumnIsFree) {
    // Everything taken (no equal neighbours) except cells 12 and 17, one above the other.
    std::string s;
    for (int k = 0; k < 25; ++k)
        if (k != 12 && k != 17) s += "place " + std::to_string(k) + " " + std::to_string((k / 5 + k % 5) % 2 + 1) + "\n";
    run(s + "piece 3 4\nadvance 0.5\n");
    const app::PlannedDrop m = bot_.plan();
    ASSERT_GE(m.cell, 0);
    EXPECT_EQ(m.turns % 2, 1);
    EXPECT_TRUE((m.cell == 12 && m.secondCell == 17) || (m.cell == 17 && m.secondCell == 12));
    EXPECT_EQ(m.group, 0);

    // A pair that fits nowhere has no move.
    run("place 12 3\npiece 5 6\nadvance 0.5\n");
    EXPECT_EQ(bot_.plan().cell, -1);
}

TEST_F(BotBoard, PlaysAGameToItsEndThroughTheTouchPath) {
    const app::GameReport r = bot_.playGame();
    const nlohmann::json d = dump();
    EXPECT_EQ(d["dialogs"]["gameOver"], true);
    EXPECT_EQ(r.score, d["score"].get<int>());
    EXPECT_GT(r.drops, 5);
    EXPECT_GT(r.gameSeconds, 1.0);
    // Every drop went through the piece's own drop, which plays the placing sound once.
    EXPECT_EQ(plays("placed"), r.drops);
    // Each collapse makes a die of the next value with its sound, except a collapse of 7s (the final die).
    EXPECT_EQ(plays("newdie") + r.blasts, r.collapses);
    EXPECT_GT(r.collapses, 0);

    bot_.replay();
    const nlohmann::json next = dump();
    EXPECT_EQ(next["dialogs"]["gameOver"], false);
    EXPECT_EQ(next["score"], 0);
    EXPECT_EQ(next["store"]["3NewScore"], 0);
}

std::string autoplay(const std::vector<std::string>& args, int& status, std::string& err) {
    std::ostringstream out, e;
    status = app::autoplayCommand(args, registerScenes, out, e);
    err = e.str();
    return out.str();
}

TEST(AutoplayCommand, ReportsEachGameAndTheRatio) {
    int status = 0;
    std::string err;
    const std::string out = autoplay({"--games", "2", "--mode", "3", "--seed", "5"}, status, err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
    const std::regex game(R"(game [12]: score \d+, drops \d+, collapses \d+, blasts \d+, game time \d+\.\d s)");
    std::istringstream lines(out);
    std::vector<std::string> l;
    for (std::string s; std::getline(lines, s);) l.push_back(s);
    ASSERT_EQ(l.size(), 3u) << out;
    EXPECT_TRUE(std::regex_match(l[0], game)) << l[0];
    EXPECT_TRUE(std::regex_match(l[1], game)) << l[1];
    EXPECT_TRUE(std::regex_search(l[2], std::regex(R"(^summary: 2 games, .*ratio \d+$)"))) << l[2];
    EXPECT_EQ(l[0].rfind("game 1: ", 0), 0u);

    // The same seed plays the same games.
    const std::string again = autoplay({"--games", "2", "--mode", "3", "--seed", "5"}, status, err);
    EXPECT_EQ(again.substr(0, again.find("summary")), out.substr(0, out.find("summary")));
}

TEST(AutoplayCommand, RefusesBadArguments) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--mode", "4"}, {"--games", "0"}, {"--seed", "-1"}, {"--games"}, {"--fast"}, {"--mode", "x"}}) {
        int status = 0;
        std::string err;
        autoplay(args, status, err);
        EXPECT_EQ(status, 2) << args[0];
        EXPECT_EQ(err.rfind("error: ", 0), 0u) << err;
    }
}

}  // namespace
