// The invariant checker of the soak runs: quiet through real play (a collapse, a chain into the final die and
// its blast, whole bot games), and each invariant, broken on purpose on a real board, reported.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/board_view.h"
#include "app/commands.h"
#include "app/invariants.h"
#include "app/script_driver.h"
#include "backend/headless/headless_runtime.h"
#include "board/dice_cells.h"
#include "board/grid_cells.h"
#include "engine/object.h"
#include "engine/store.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "game/store_codec.h"
#include "scenes/scenes.h"

namespace {

/// The 5 x 5 board with the checker run after every frame the driver plays.
class CheckedBoard {
public:
    // The driver moves time on only through the callback, so passing step() here puts a check
    // behind every frame a script plays, those of the constructor's own script included. The
    // callback also uses checker_ and seen_, which is why the first script runs in the
    // constructor's body, when all members exist.
    CheckedBoard() : rt_("", 3), driver_(rt_.world(), [this] { step(); }, out_) {
        registerScenes(rt_.world());
        run("mode 3\nload GamePlay\nadvance 1.2\n");
    }
    void step() {
        rt_.step();
        // Violations are collected over all frames, so one that lasts a single frame in the middle
        // of an animation still fails a test that expects seen() to be empty.
        for (auto& v : checker_.check(rt_.world())) seen_.push_back(v);
    }
    // ASSERT_EQ can only stand in a function that returns void, and on failure it leaves just this
    // function; the calling test goes on.
    void run(const std::string& text) {
        std::istringstream in(text);
        std::ostringstream err;
        ASSERT_EQ(driver_.run(in, err), 0) << err.str();
    }
    engine::World& world() { return rt_.world(); }
    // The view is built anew from the world on each call, so it should be asked for after the
    // commands whose result it is to show.
    app::BoardView board() { return app::BoardView(rt_.world()); }
    // The broken cases ask this same checker, the one that watched the setup frames, and not a
    // fresh one.
    app::InvariantChecker& checker() { return checker_; }
    /// Everything the checker said while the driver played.
    const std::vector<std::string>& seen() const { return seen_; }

private:
    // rt_ and out_ must stay declared before driver_: members are made in this order, and the
    // driver is given the world of the one and the stream of the other.
    engine::HeadlessRuntime rt_;
    std::ostringstream out_;
    app::InvariantChecker checker_;
    app::ScriptDriver driver_;
    std::vector<std::string> seen_;
};

TEST(InvariantChecker, QuietThroughACollapseAndItsPoints) {
    CheckedBoard b;
    // Cells 11, 12 and 13 are columns 1 to 3 of row 2 (13 = 2 * 5 + 3), so the dropped 2 completes
    // a row of three. The last 3 seconds let the collapse and its points play out under the
    // checker.
    b.run("place 11 2\nplace 12 2\npiece 2\nadvance 0.5\ndrop 13\nadvance 3\n");
    // Three dice at 2 points each.
    EXPECT_EQ(b.board().manager()->NewSCore, 6);
    EXPECT_TRUE(b.seen().empty()) << b.seen().front();
}

TEST(InvariantChecker, QuietThroughTheFinalDieAndItsBlast) {
    // Three 7s make the final die: it spins with the template's value and then blasts for 10 more points.
    CheckedBoard b;
    // The 3 and the 4 touch no equal die, so only the blast can remove them: cell 2 is row 0 and
    // cell 22 is row 4, both in column 2.
    b.run("place 11 7\nplace 12 7\nplace 2 3\nplace 22 4\npiece 7\nadvance 0.5\ndrop 13\nadvance 5\n");
    const app::BoardView v = b.board();
    // The three 7s pay 3 * 2 and the blast 10; the two dice that the blast sweeps away add
    // nothing.
    EXPECT_EQ(v.manager()->NewSCore, 6 + 10);
    EXPECT_EQ(v.dieOn(2), nullptr);   // in the blast's columns
    EXPECT_EQ(v.dieOn(22), nullptr);
    EXPECT_TRUE(b.seen().empty()) << b.seen().front();
}

// One way to break a board: the setup must leave it sound, the break must spoil one invariant, and
// `said` is the checker's whole message for it.
struct BrokenCase {
    const char* what;
    const char* setUp;  // driver commands before the break
    std::function<void(engine::World&, const app::BoardView&)> breakIt;
    std::string said;
};

// The score cases come from both sides: 4 points added where nothing collapsed gives 4 against 0,
// and 2 taken from a paid collapse of three gives 6 - 2 = 4 against 6. The store cases sit just
// outside their ranges, such as 3 charges where 2 is the most.
TEST(InvariantChecker, ReportsEachBrokenInvariant) {
    const std::vector<BrokenCase> cases = {
        {"an occupied cell without a die", "",
         [](engine::World&, const app::BoardView& v) {
             // The area is switched off too, as an occupied cell requires, so that the absent die
             // is the only thing wrong.
             v.cell(3)->CheckTo_ChildFound = CheckToChildFound::childFound;
             v.cell(3)->setOverlapArea(false);
         },
         "cell 3 is occupied but its first child is no die"},
        {"an occupied cell whose area is on", "place 4 2\n",
         [](engine::World&, const app::BoardView& v) { v.cell(4)->setOverlapArea(true); },
         "cell 4 is occupied but its overlap area is on"},
        {"a free cell whose area is off", "",
         [](engine::World&, const app::BoardView& v) { v.cell(5)->setOverlapArea(false); },
         "cell 5 is free but its overlap area is off"},
        {"two pieces in the holder", "",
         [](engine::World& w, const app::BoardView& v) {
             // The holder already has the piece on offer, so one more child makes two.
             w.instantiate(v.manager()->SingleDiceObj, v.manager()->TilePlaceHolder.get());
         },
         "the holder holds 2 pieces"},
        {"a die above 7", "place 6 2\n",
         [](engine::World&, const app::BoardView& v) { v.dieOn(6)->DiceNumber = 8; },
         "cell 6 holds a die of value 8"},
        {"a die below 1", "place 7 2\n",
         [](engine::World&, const app::BoardView& v) { v.dieOn(7)->DiceNumber = 0; },
         "cell 7 holds a die of value 0"},
        {"points no collapse paid", "",
         [](engine::World&, const app::BoardView& v) { v.manager()->NewSCore += 4; },
         "score 4 (counted up and still to count) but the collapses and blasts pay 0"},
        {"a collapse whose points went missing", "place 11 2\nplace 12 2\npiece 2\nadvance 0.5\ndrop 13\nadvance 3\n",
         [](engine::World&, const app::BoardView& v) { v.manager()->NewSCore -= 2; },
         "score 4 (counted up and still to count) but the collapses and blasts pay 6"},
        {"too many undo charges", "",
         [](engine::World& w, const app::BoardView&) { w.store().setInt(kUndoChargesKey, 3); },
         "stored UndoCounter is 3, outside 0 to 2"},
        {"power-up charges as text", "",
         [](engine::World& w, const app::BoardView&) { w.store().setString(kPowerUpChargesKey, "2"); },
         "stored PowerUpCounter is not a number"},
        {"a negative best score", "",
         [](engine::World& w, const app::BoardView&) { w.store().setInt(bestScoreKey(2), -1); },
         "stored BestScore_medium is -1, outside 0 to 1000000000"},
        {"a saved score beyond any game", "",
         [](engine::World& w, const app::BoardView&) { w.store().setInt(savedScoreKey(1), kHighestScore + 1); },
         "stored 1NewScore is 1000000001, outside 0 to 1000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a board of its own, so no damage carries over to the next.
        CheckedBoard b;
        b.run(c.setUp);
        // A complaint before the break would make the result below meaningless, so it ends the
        // whole test.
        ASSERT_TRUE(b.seen().empty()) << b.seen().front();
        c.breakIt(b.world(), b.board());
        // The check is called directly, with no frame in between in which the game could react to
        // the damage. Comparing the whole list also fails if the break sets off a second message.
        EXPECT_EQ(b.checker().check(b.world()), std::vector<std::string>{c.said});
    }
}

TEST(InvariantChecker, AutoplayWithTheCheckPlaysCleanGames) {
    for (const char* mode : {"1", "3"}) {
        SCOPED_TRACE(mode);
        std::ostringstream out, err;
        const int status =
            app::autoplayCommand({"--games", "2", "--mode", mode, "--seed", "9", "--check"}, registerScenes, out, err);
        EXPECT_EQ(status, 0) << err.str();
        EXPECT_EQ(err.str(), "");
        // The leading newline makes sure the count begins a line of its own after the game
        // reports.
        EXPECT_NE(out.str().find("\ncheck: 0 violations\n"), std::string::npos) << out.str();
    }
}

}  // namespace
