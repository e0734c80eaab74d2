// The driver's board commands on the real scenes, through `dicefuse script` in-process: what each one
// refuses, and that the finger moves behind `drop` and `tap-piece` are real touches that the game may ignore.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands.h"
#include "scenes/scenes.h"

namespace {

using nlohmann::json;

struct Result {
    int status;
    std::string err;
    std::vector<json> dumps;
};

Result script(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out, err;
    Result r{app::scriptCommand({}, registerScenes, in, out, err), err.str(), {}};
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l[0] == '{') r.dumps.push_back(json::parse(l));
    return r;
}

// A 5 x 5 board (cell k = row * 5 + column) with its links wired and a single 2 on offer.
const std::string kBoard = "mode 3\nload GamePlay\nadvance 1.2\npiece 2\nadvance 0.5\n";

TEST(BoardCommands, RefuseWhatCannotBeDone) {
    struct Case {
        std::string setup, line, reason;
    };
    const Case cases[] = {
        {"start\n", "place 1 1", "place: there is no board"},
        {"start\n", "drop 1", "drop: there is no board"},
        {"start\n", "tap-piece", "tap-piece: there is no piece"},
        {"", "mode 4", "mode: the mode is 1, 2 or 3, not 4"},
        {"", "mode 0", "mode: the mode is 1, 2 or 3, not 0"},
        {kBoard, "place 25 1", "place: cell index 25 is out of range (0 to 24)"},
        {kBoard, "place -1 1", "out of range"},
        {kBoard, "place 3 8", "place: a die value is 1 to 7, not 8"},
        {kBoard, "place 3 0", "a die value is 1 to 7"},
        {kBoard + "place 3 1\n", "place 3 4", "place: cell 3 is not free"},
        {kBoard, "clear 4", "clear: cell 4 holds no die"},
        {kBoard, "clear 99", "out of range"},
        {kBoard, "piece 9", "piece: a die value is 1 to 7, not 9"},
        {kBoard, "piece 1 2 3", "piece: expected 1 to 2 arguments, got 3"},
        {kBoard, "drop 25", "drop: cell index 25 is out of range"},
        {kBoard, "drop x", "not an integer"},
        {kBoard + "drop 12\n", "drop 13", "drop: there is no piece to drop"},
        {kBoard + "drop 12\n", "tap-piece", "tap-piece: there is no piece"},
        {kBoard, "tap-piece now", "expected 0 arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Result r = script(c.setup + c.line + "\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(BoardCommands, PlaceAndClearKeepTheCellInvariants) {
    const Result r = script(kBoard + "place 7 5\ndump\nclear 7\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    const json placed = r.dumps[0]["board"]["cells"][7];
    EXPECT_EQ(placed, (json{{"name", "Cell_1_2"}, {"state", 1}, {"die", 5}, {"children", 1}, {"highlight", false},
                            {"area", false}}));
    // A restored die adds no points and plays nothing.
    EXPECT_EQ(r.dumps[0]["score"], 0);
    EXPECT_EQ(r.dumps[0]["sounds"], json::array());
    const json cleared = r.dumps[1]["board"]["cells"][7];
    EXPECT_EQ(cleared["state"], 0);
    EXPECT_EQ(cleared["die"], nullptr);
    EXPECT_EQ(cleared["children"], 0);
    EXPECT_EQ(cleared["area"], true);
    // The cleared cell takes a drop again.
    const Result again = script(kBoard + "place 7 5\nclear 7\ndrop 7\ndump\n");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.dumps.at(0)["board"]["cells"][7]["die"], 2);
}

TEST(BoardCommands, PieceReplacesTheOfferedPieceAsUndoDoes) {
    const Result r = script(kBoard + "piece 6 2\ndump\nadvance 0.5\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The new piece is made at once from the pair template; its dice get their values 0.1 s and 0.2 s later.
    EXPECT_EQ(r.dumps.at(0)["piece"]["values"].size(), 2u);
    EXPECT_EQ(r.dumps.at(1)["piece"]["values"], (json{6, 2}));
    EXPECT_EQ(r.dumps.at(1)["piece"]["rotation"], 0);
}

TEST(BoardCommands, DropTakesTwelveFramesOfRealTouches) {
    const Result r = script(kBoard + "dump\ndrop 12\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Down, six moves, four frames over the target, up.
    EXPECT_EQ(r.dumps.at(1)["frame"].get<int>() - r.dumps.at(0)["frame"].get<int>(), 12);
    EXPECT_EQ(r.dumps.at(1)["board"]["cells"][12]["die"], 2);
}

TEST(BoardCommands, DropOnAnOccupiedCellSendsThePieceBack) {
    const Result r = script(kBoard + "place 12 4\ndrop 12\ndump\nadvance 1\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps.at(0)["board"]["cells"][12]["die"], 4);
    EXPECT_EQ(r.dumps.at(0)["sounds"], (json{"DiceDragSoundfun"}));
    EXPECT_EQ(r.dumps.at(0)["undo"]["records"], 0);
    EXPECT_EQ(r.dumps.at(1)["piece"]["local"], (json{0, 0}));
}

TEST(BoardCommands, APieceBehindAnOpenDialogCannotBeTaken) {
    // The back key opens the pause dialog; its shade lies over the board and takes any finger there, so no
    // finger can reach the piece. Closing the dialog makes the drop possible again.
    const Result shaded = script(kBoard + "key back\ndump\ndrop 12\n");
    EXPECT_EQ(shaded.status, 2);
    EXPECT_NE(shaded.err.find("drop: the piece cannot be touched"), std::string::npos) << shaded.err;
    EXPECT_EQ(shaded.dumps.at(0)["dialogs"]["pause"], true);

    const Result r = script(kBoard + "key back\nkey back\ndrop 12\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps.at(0)["dialogs"]["pause"], false);
    EXPECT_EQ(r.dumps.at(0)["board"]["cells"][12]["die"], 2);
}

TEST(BoardCommands, DropAimsDieZeroInEveryOrientationAndBoardSize) {
    // A pair turned 0 to 3 times, dropped with die 0 on a middle cell: die 1 lands right, below, left, above.
    struct Case {
        int mode, size, turns;
        int offset;  // cell of die 1 relative to die 0
    };
    const Case cases[] = {{3, 5, 0, 1},  {3, 5, 1, -5}, {3, 5, 2, -1}, {3, 5, 3, 5},
                          {1, 7, 1, -7}, {2, 6, 3, 6},  {1, 7, 0, 1},  {2, 6, 2, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", turns " + std::to_string(c.turns));
        const int k = (c.size / 2) * c.size + c.size / 2;
        std::string s = "mode " + std::to_string(c.mode) + "\nload GamePlay\nadvance 1.2\npiece 4 6\nadvance 0.5\n";
        for (int t = 0; t < c.turns; ++t) s += "tap-piece\nframes 8\n";
        s += "drop " + std::to_string(k) + "\ndump\n";
        const Result r = script(s);
        ASSERT_EQ(r.status, 0) << r.err;
        const json& cells = r.dumps.at(0)["board"]["cells"];
        EXPECT_EQ(cells[size_t(k)]["die"], 4);
        EXPECT_EQ(cells[size_t(k + c.offset)]["die"], 6);
    }
}

}  // namespace
