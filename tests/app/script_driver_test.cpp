// The script driver's own commands, run in-process through `dicefuse script` on two small scenes: a menu
// with buttons bound to a recording component, and an empty second scene. Everything is checked through
// what the script prints (dumps and echoes) and its exit status, as a scenario would see it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands.h"
#include "app/script_driver.h"
#include "engine/audio.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/store.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "screens/ui_controller.h"

namespace {

using nlohmann::json;

/// Writes every call it receives as a log line ("rec: ..."), which the dump reports.
class Recorder : public engine::Component {
    // Scripts reach this class as Recorder, the CLASS half of CLASS.OPERATION in press and call.
    ENGINE_COMPONENT(Recorder)
public:
    // The table ties each operation name to a method, so a script can only use what is added here:
    // "call Recorder.Fly" fails because no entry has that name. Between them the entries take no
    // argument, an int, a float, a bool, a text and an object, so every conversion of a script
    // word has a target that shows its result.
    static void bindMethods(engine::MethodTable& t) {
        t.add("Ping", &Recorder::Ping);
        t.add("TakeInt", &Recorder::TakeInt);
        t.add("TakeFloat", &Recorder::TakeFloat);
        t.add("TakeBool", &Recorder::TakeBool);
        t.add("TakeText", &Recorder::TakeText);
        t.add("Show", &Recorder::Show);
        t.add("QuitGame", &Recorder::QuitGame);
        t.add("Click", &Recorder::Click);
    }
    // The frame number shows when a click or call ran, which lets a test tell an immediate call
    // (frame 0) from a press that needs two frames.
    void Ping() { note("Ping at frame " + std::to_string(world().time().frame)); }
    void TakeInt(int v) { note("TakeInt " + std::to_string(v)); }
    // std::to_string prints six decimals, so 2.5 is logged as 2.500000 and the tests expect that
    // form.
    void TakeFloat(float v) { note("TakeFloat " + std::to_string(v)); }
    void TakeBool(bool v) { note(std::string("TakeBool ") + (v ? "true" : "false")); }
    // The brackets make spaces at either end of the text visible in the log.
    void TakeText(std::string v) { note("TakeText [" + v + "]"); }
    // Activates the object before logging its name. An empty handle changes nothing and is logged
    // as "none".
    void Show(engine::Handle<engine::Object> o) {
        if (o) o->setActive(true);
        note("Show " + (o ? o->name() : std::string("none")));
    }
    // Ends the application from inside a button click, a different route from the script's own
    // "app quit".
    void QuitGame() { world().quitApplication(); }
    /// Plays the click effect through the scene's screen controller.
    void Click() {
        // A scene without a controller makes this a silent no-op, so a missing sound in the dump
        // is the only sign of it.
        if (auto* ui = world().findComponent<UI_Controller>()) ui->ClickSoundFun();
    }

    // Polled once a frame. A back press that stayed set for a second frame would leave a second
    // line, which the back key test would catch.
    void update() override {
        if (world().backPressed()) note("back at frame " + std::to_string(world().time().frame));
    }
    // These two answer for the CircleArea that testScenes puts on the same object.
    void onTouchDown() override { note("area down"); }
    void onTouchUp() override { note("area up"); }
    void onAppPause(bool p) override { note(p ? "pause" : "resume"); }
    void onAppQuit() override {
        note("quit");
        world().store().setInt("QuitSeen", 1);  // must reach the file: quit flushes
    }

private:
    // The "rec: " prefix is what recorded() strips off again, so the two must change together.
    void note(const std::string& s) { world().log().info("rec: " + s); }
};

// Creates an object holding one button bound to an operation of the target. With the default arg
// the button is bound without an argument. The reference is returned so that the caller can still
// change the layer or deactivate the object.
engine::Button& addButton(engine::World& w, const std::string& name, engine::Vec3 at, engine::Component& target,
                          const std::string& method, const engine::Arg& arg = {}) {
    engine::Object& o = w.createObject(name);
    o.setLocalPosition(at);
    auto& b = o.addComponent<engine::Button>();
    b.size = {1, 0.5f};
    b.bind(target, method, arg);
    return b;
}

// Registers the scenes that runScript hands to the script command. A plain "start" ends in Menu;
// Second is there only for "load".
void testScenes(engine::World& w) {
    w.registerScene("Menu", [](engine::World& w) {
        engine::Object& ui = w.createObject("UIManager");
        auto& src = ui.addComponent<engine::AudioSource>();
        auto& ctl = ui.addComponent<UI_Controller>();
        // The controller is wired by hand, as nothing else in this scene gives it a source, and
        // Recorder.Click goes through it.
        ctl.aduioPlaySourec = &src;

        engine::Object& recObj = w.createObject("Rec");
        auto& rec = recObj.addComponent<Recorder>();
        // The area covers y from -3.5 to -2.5 around x = 0, well below the lowest button at y = 0,
        // so a touch at (0.1, -3) can only be meant for it.
        recObj.addComponent<engine::CircleArea>(0.5f);
        recObj.setLocalPosition({0, -3, 0});

        // Three must be created before Four: a press of TakeInt without an argument takes the
        // first bound button, and the press test expects it to log 3.
        addButton(w, "Three", {-2, 2, 0}, rec, "TakeInt", 3);
        addButton(w, "Four", {2, 2, 0}, rec, "TakeInt", 4);
        addButton(w, "Pinger", {0, 0, 0}, rec, "Ping");
        addButton(w, "Quitter", {0, 4, 0}, rec, "QuitGame");
        addButton(w, "Clicker", {2, 4, 0}, rec, "Click");
        // Bound like the others but inactive, so that press has a button it must not find.
        addButton(w, "HiddenButton", {-2, 4, 0}, rec, "TakeText", std::string("hidden")).gameObject().setActive(false);
        // Under and Over share one position. The higher layer puts Over on top, so pressing Over
        // works while pressing Under is refused as covered.
        addButton(w, "Under", {0, 1, 0}, rec, "TakeText", std::string("under"));
        addButton(w, "Over", {0, 1, 0}, rec, "TakeText", std::string("over")).layer = 3;
        // Starts inactive, so Recorder.Show can only reach it if the lookup by name includes
        // inactive objects.
        w.createObject("Dialog").setActive(false);
    });
    w.registerScene("Second", [](engine::World& w) { w.createObject("Nothing"); });
}

// The same output in several forms: out is the raw text, lines splits it, and dumps holds the
// parsed lines that begin with a brace.
struct ScriptRun {
    int status;
    std::string out, err;
    std::vector<json> dumps;
    std::vector<std::string> lines;  // every printed line
};

// Runs a whole script in-process against testScenes; args are the words that would follow "script"
// on the command line. A line starting with "{" is taken for a dump, so a script that echoes such
// text would have it parsed as JSON, and json::parse throws on malformed input.
ScriptRun runScript(const std::string& script, std::vector<std::string> args = {}) {
    std::istringstream in(script);
    std::ostringstream out, err;
    ScriptRun r;
    r.status = app::scriptCommand(args, testScenes, in, out, err);
    r.out = out.str();
    r.err = err.str();
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);) {
        r.lines.push_back(l);
        if (!l.empty() && l[0] == '{') r.dumps.push_back(json::parse(l));
    }
    return r;
}

/// The log lines of a dump written by the recorder, without the "info: rec: " prefix.
std::vector<std::string> recorded(const json& dump) {
    std::vector<std::string> out;
    for (const auto& l : dump["log"]) {
        const std::string s = l.get<std::string>();
        const std::string prefix = "info: rec: ";
        // rfind with position 0 can only match at the start, so this is a starts-with test. Log
        // lines from other sources are dropped.
        if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
    }
    return out;
}

TEST(ScriptDriver, CommandsThatCannotRunStopTheScriptWithTheirLineNumber) {
    struct Case {
        std::string line;
        std::string reasonPart;
    };
    // The two limits agree: steps are 1/60 s, so 3600 s is 216000 frames. 2147483647 is the
    // largest 32-bit int, which must meet the same limit and not overflow. The TakeInt 5 case
    // fails because the menu binds only 3 and 4.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"frames", "expected 1 argument, got 0"},
        {"frames two", "not an integer"},
        {"frames -1", "must not be negative"},
        {"frames 1 2", "expected 1 argument"},
        {"frames 216001", "at most 216000"},
        {"frames 2147483647", "at most 216000"},
        {"advance 3600.5", "between 0 and 3600"},
        {"advance -0.5", "between 0 and"},
        {"advance 1e9", "between 0 and"},
        {"advance soon", "not a number"},
        {"advance nan", "not a number"},
        {"seed -3", "seed"},
        {"set-int Key 1.5", "not an integer"},
        {"set-int Key", "expected 2 arguments"},
        {"delete", "expected 1 argument"},
        {"load Nowhere", "unknown scene \"Nowhere\""},
        {"key home", "unknown key"},
        {"app sleep", "expected pause, resume or quit"},
        {"touch-down 1", "expected 2 arguments, got 1"},
        {"touch-move 1 y", "not a number"},
        {"press Recorder", "expected CLASS.OPERATION"},
        {"press Recorder.TakeInt 5", "no active button is bound to Recorder.TakeInt 5"},
        {"press Recorder.TakeText hidden", "no active button"},
        {"press Nobody.Ping", "no active button"},
        {"press Recorder.TakeText under", "covered by Over"},
        {"call Nobody.Ping", "no live component of class Nobody"},
        {"call Recorder.Fly", "Recorder has no operation Fly"},
        {"call Recorder.Ping 3", "takes no argument"},
        {"call Recorder.TakeInt three", "not an integer"},
        {"call Recorder.TakeBool maybe", "not a bool"},
        {"call Recorder.Show NoSuchObject", "no object named"},
        {"dump now", "expected 0 arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Line 4: a comment and a blank line count as lines too.
        const ScriptRun r = runScript("start\n# comment\n\n" + c.line + "\necho not reached\n");
        EXPECT_EQ(r.status, 2);
        // A result of 0 means the message begins with this prefix; finding it further along would
        // not do.
        EXPECT_EQ(r.err.rfind("error: line 4: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reasonPart), std::string::npos) << r.err;
        // Empty output shows both that the echo after the bad line never ran and that the bad
        // command printed nothing before it failed.
        EXPECT_EQ(r.out, "");
    }
}

TEST(ScriptDriver, ALineBeyondTheLengthLimitStopsTheScript) {
    struct Case {
        std::string script;
        int status;
    };
    const std::string longest(4096, 'x');
    // The newline is not counted: "echo " is 5 bytes and 4091 more make 4096, which passes. The
    // second case has 5 + 4096 = 4101 bytes and is refused. The third must be refused for its
    // length although its line never ends.
    const Case cases[] = {
        {"echo " + std::string(4091, 'y') + "\n", 0},  // exactly the limit
        {"start\necho " + longest + "\necho not reached\n", 2},
        {"start\n" + std::string(100000, '\0'), 2},  // no newline at all, as /dev/zero gives
    };
    for (const Case& c : cases) {
        const ScriptRun r = runScript(c.script);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 2) {
            // Comparing the whole message also proves that the overlong line is not quoted back.
            EXPECT_EQ(r.err, "error: line 2: the line is longer than 4096 bytes\n");
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST(ScriptDriver, ErrorLinesShowWhatCameFromTheScriptQuotedAndCut) {
    struct Case {
        std::string line, shown;
    };
    // Long enough to be cut, yet short enough to pass the line limit: the longest line built from
    // it, the TakeText one, has 24 + 4000 = 4024 bytes of the 4096 allowed.
    const std::string big(4000, 'q');
    // The first 200 characters are shown, then the full length in bytes. For call the length
    // covers the whole word, 4000 + 5 for ".Ping" = 4005. Control bytes appear as a backslash
    // escape, so they cannot act on a terminal. In the literals, \x1b ends at the "[" because that
    // is not a hex digit.
    const Case cases[] = {
        {big, "unknown command \"" + std::string(200, 'q') + "...\" (4000 bytes)"},
        {"jump\x1b[2J", "unknown command \"jump\\x1b[2J\""},
        {"frames 1\x07", "not an integer: \"1\\x07\""},
        {"load " + big, "unknown scene \"" + std::string(200, 'q') + "...\" (4000 bytes)"},
        {"call " + big + ".Ping", "expected CLASS.OPERATION, got \"" + std::string(200, 'q') + "...\" (4005 bytes)"},
        {"press Nobody.Ping\x1b[2J", "expected CLASS.OPERATION, got \"Nobody.Ping\\x1b[2J\""},
        {"press Recorder.TakeText " + big, "not a plain word: \"" + std::string(200, 'q') + "...\" (4000 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.substr(0, 40));
        const ScriptRun r = runScript("start\n" + c.line + "\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("error: line 2: ", 0), 0u) << r.err;
        // The newline after the expected text makes sure that nothing more follows it in the
        // message.
        EXPECT_NE(r.err.find(c.shown + "\n"), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 300u);
    }
}

TEST(ScriptDriver, AScriptPathThatIsNotARegularFileIsRefused) {
    namespace fs = std::filesystem;
    // mkdtemp overwrites the X characters in place, so the template has to be a writable string
    // and not a literal.
    std::string tmpl = (fs::temp_directory_path() / "dicefuse-script-XXXXXX").string();
    const std::string dir = mkdtemp(tmpl.data());
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir, fifo}) {
        SCOPED_TRACE(path);
        // A FIFO with no writer would block the open for ever; the check comes before it.
        const ScriptRun r = runScript("", {path});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "error: " + path + " is not a regular file\n");
    }
    fs::remove_all(dir);
}

// Of the six commands only the two echoes and the dump print, hence three lines. Spaces inside the
// echoed text are kept, and an echo without text still prints an empty line.
TEST(ScriptDriver, PrintsOnlyDumpsAndEchoes) {
    const ScriptRun r = runScript(
        "start\n"
        "echo hello   wide  world\n"
        "frames 3\n"
        "set-int A 1\n"
        "dump\n"
        "echo\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0], "hello   wide  world");
    EXPECT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.lines[2], "");
}

TEST(ScriptDriver, DumpHasEveryKeyInOrder) {
    const ScriptRun r = runScript("start\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    // Order as printed (json::parse sorts keys, so read them from the text).
    const std::string& line = r.lines[0];
    const char* keys[] = {"time", "frame", "scene", "mode", "board", "piece", "score", "best", "texts",
                          "undo", "powerUp", "dialogs", "store", "sounds", "log"};
    // Each search starts where the previous key was found, so a key that comes too early is
    // reported as missing. "powerUp" also occurs inside "dialogs", but matching that one by
    // mistake would leave no "dialogs" key after it.
    size_t at = 0;
    for (const char* k : keys) {
        const size_t p = line.find(std::string("\"") + k + "\":", at);
        ASSERT_NE(p, std::string::npos) << k << " missing or out of order in " << line;
        at = p;
    }
    const json& d = r.dumps[0];
    EXPECT_EQ(d["scene"], "Menu");
    EXPECT_EQ(d["frame"], 0);
    // The menu has no board or piece; the keys are still printed, with null as their value.
    EXPECT_TRUE(d["board"].is_null());
    EXPECT_TRUE(d["piece"].is_null());
    EXPECT_EQ(d["dialogs"], (json{{"gameOver", false},
                                  {"pause", false},
                                  {"powerUp", false},
                                  {"difficulty", false},
                                  {"restartConfirm", false}}));
}

// At 60 steps a second the counts add up: 7, then 7 + 60 = 67, then 67 + 15 = 82, and advance 0
// adds none.
TEST(ScriptDriver, FramesAndAdvanceRunFixedSteps) {
    const ScriptRun r = runScript("start\nframes 7\ndump\nadvance 1\ndump\nadvance 0.25\ndump\nadvance 0\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_EQ(r.dumps[0]["frame"], 7);
    EXPECT_EQ(r.dumps[1]["frame"], 67);
    EXPECT_NEAR(r.dumps[1]["time"].get<double>(), 67.0 / 60, 1e-6);
    EXPECT_EQ(r.dumps[2]["frame"], 82);  // 0.25 s = 15 frames exactly, not 16
    EXPECT_EQ(r.dumps[3]["frame"], 82);
}

// A value set before "start" survives it, and deleting an absent key is no error. For set-string,
// spaces around the text are dropped and those within it are kept.
TEST(ScriptDriver, StoreCommandsShowInTheDump) {
    const ScriptRun r = runScript(
        "set-int Before 5\n"
        "start\n"
        "set-int Count -7\n"
        "set-string Name  two words, and a comma \n"
        "set-int Gone 1\n"
        "delete Gone\n"
        "delete NeverThere\n"
        "dump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const json& store = r.dumps.at(0)["store"];
    EXPECT_EQ(store, (json{{"Before", 5}, {"Count", -7}, {"Name", "two words, and a comma"}}));
    // Needed besides the comparison above, because the JSON library treats -7 and -7.0 as equal.
    EXPECT_TRUE(store["Count"].is_number_integer());
}

TEST(ScriptDriver, LoadReplacesTheSceneAndRunsOneFrame) {
    const ScriptRun r = runScript("start\nload Second\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps.at(0)["scene"], "Second");
    // The one frame comes from load, as "start" alone leaves the count at 0.
    EXPECT_EQ(r.dumps.at(0)["frame"], 1);
}

TEST(ScriptDriver, PressTapsTheBoundButtonThroughTheTouchPath) {
    const ScriptRun r = runScript(
        "start\n"
        "frames 1\n"
        "dump\n"
        "press Recorder.TakeInt 4\n"
        "press Recorder.TakeInt\n"  // no argument: the first button bound to the operation
        "press Recorder.Ping\n"
        "press Recorder.TakeText over\n"
        "dump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    // Each press is a finger: down on one frame, up (and the click) on the next.
    EXPECT_EQ(r.dumps[1]["frame"], 1 + 4 * 2);
    // Ping is the third press: one frame ran first, two presses used frames 2 to 5, its finger
    // goes down on 6 and the click comes on 7. The second press names no argument, yet 3 arrives
    // because the button's own bound argument is used.
    EXPECT_EQ(recorded(r.dumps[1]),
              (std::vector<std::string>{"TakeInt 4", "TakeInt 3", "Ping at frame 7", "TakeText [over]"}));
}

// Unlike press, call needs no button and runs no frame, hence "Ping at frame 0". The operation's
// parameter type decides how the word is read: "3" reaches TakeFloat as 3.000000.
TEST(ScriptDriver, CallReachesTheOperationByNameWithItsArgumentKind) {
    const ScriptRun r = runScript(
        "start\n"
        "call Recorder.Ping\n"
        "call Recorder.TakeInt -12\n"
        "call Recorder.TakeFloat 2.5\n"
        "call Recorder.TakeFloat 3\n"
        "call Recorder.TakeBool true\n"
        "call Recorder.TakeText a b  c\n"
        "call Recorder.Show Dialog\n"
        "dump\n"
        "call Recorder.Show Dialog\n"
        "dump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(recorded(r.dumps.at(0)),
              (std::vector<std::string>{"Ping at frame 0", "TakeInt -12", "TakeFloat 2.500000", "TakeFloat 3.000000",
                                        "TakeBool true", "TakeText [a b  c]", "Show Dialog"}));
    // The dialog was found while inactive, and is found again now that it is shown.
    EXPECT_EQ(recorded(r.dumps.at(1)), (std::vector<std::string>{"Show Dialog"}));
}

TEST(ScriptDriver, RawTouchesReachTheAreaUnderThePointerOneFrameEach) {
    const ScriptRun r = runScript("start\ntouch-down 0.1 -3\ntouch-move 2 2\ntouch-up 2 2\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps.at(0)["frame"], 3);
    // The finger is released at (2, 2), outside the area and over the button Four. The area still
    // gets the release because it took the touch, and Four logs no click because the touch did not
    // begin there.
    EXPECT_EQ(recorded(r.dumps.at(0)), (std::vector<std::string>{"area down", "area up"}));
}

TEST(ScriptDriver, BackKeyIsSeenOnTheNextFrame) {
    const ScriptRun r = runScript("start\nframes 2\nkey back\nframes 2\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Two frames have run when the key is sent, so frame 3 sees it. The single entry shows that
    // frame 4 does not.
    EXPECT_EQ(recorded(r.dumps.at(0)), (std::vector<std::string>{"back at frame 3"}));
}

TEST(ScriptDriver, SoundsListTheEffectOperationsSinceTheLastDump) {
    const ScriptRun r = runScript("start\npress Recorder.Click\npress Recorder.Click\ndump\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps.at(0)["sounds"], (json{"ClickSoundFun", "ClickSoundFun"}));
    // A dump empties both lists, so a second one straight after it reports nothing.
    EXPECT_EQ(r.dumps.at(1)["sounds"], json::array());
    EXPECT_EQ(r.dumps.at(1)["log"], json::array());
}

TEST(ScriptDriver, AppNotificationsReachTheComponents) {
    const ScriptRun r = runScript("start\napp pause\napp resume\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(recorded(r.dumps.at(0)), (std::vector<std::string>{"pause", "resume"}));
}

TEST(ScriptDriver, AppQuitRunsTheQuitHandlersFlushesAndEndsTheScript) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("dicefuse-driver-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string store = (dir / "store.sqlite").string();
    // The bogus command is a trap: if the script went on after the quit, the status would be 2.
    const ScriptRun r = runScript("start\nset-int Kept 9\napp quit\necho after quit\nbogus command\n", {"--store", store});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    {
        engine::Log log;
        engine::KeyValueStore s(log);
        ASSERT_TRUE(s.open(store));
        EXPECT_EQ(s.getInt("Kept"), 9);
        // Written by Recorder::onAppQuit, so finding it on disk proves that the store is flushed
        // after the quit handlers and not before.
        EXPECT_EQ(s.getInt("QuitSeen"), 1);
    }
    std::filesystem::remove_all(dir);
}

TEST(ScriptDriver, TheGameQuittingEndsTheScriptWithSuccess) {
    // The quit comes from the click within press, and neither the echo nor the frames after it may
    // run.
    const ScriptRun r = runScript("start\npress Recorder.QuitGame\necho after quit\nframes 10\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(ScriptDriver, SeedMakesTheRandomSourceRepeatable) {
    // Read the source after the script: the same seed gives the same draws, another seed others.
    auto draws = [](const std::string& script) {
        // The driver is built directly on a local world, since scriptCommand gives no access to
        // the random source afterwards. No scene is needed, because seed works before "start".
        engine::World w;
        std::ostringstream out;
        app::ScriptDriver d(w, [&w] { w.step(1.0 / 60); }, out);
        std::istringstream in(script);
        EXPECT_EQ(d.run(in, out), 0);
        std::vector<int> v;
        // Eight draws from a range of a million make it very unlikely that two different seeds
        // give the same list.
        for (int i = 0; i < 8; ++i) v.push_back(w.random().range(0, 1000000));
        return v;
    };
    EXPECT_EQ(draws("seed 42\n"), draws("seed 42\n"));
    EXPECT_NE(draws("seed 42\n"), draws("seed 43\n"));
}

TEST(ScriptDriver, SeedOptionActsLikeTheCommand) {
    const ScriptRun bad = runScript("start\n", {"--seed", "x"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--seed"), std::string::npos);
    EXPECT_EQ(runScript("start\n", {"--seed", "7"}).status, 0);
}

// Four kinds of bad command line: an unknown option, an option without its value, two script
// paths, and a path that does not exist.
TEST(ScriptDriver, BadCommandLinesAreRefused) {
    EXPECT_EQ(runScript("", {"--bogus"}).status, 2);
    EXPECT_EQ(runScript("", {"--store"}).status, 2);
    EXPECT_EQ(runScript("", {"a.txt", "b.txt"}).status, 2);
    const ScriptRun missing = runScript("", {"/nonexistent/dir/script.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

TEST(ScriptDriver, HostCommandsAndStartCanBeReplaced) {
    engine::World w;
    std::ostringstream out, err;
    app::ScriptDriver d(w, [&w] { w.step(1.0 / 60); }, out);
    int started = 0;
    // Replaces what "start" does, which is why this world can run the command without any
    // registered scene.
    d.setStart([&] { ++started; });
    // rest(0) is the text from the first argument to the end of the line, so "hi there" arrives as
    // one piece.
    d.addCommand("shout", [&](const app::CommandLine& c) { out << c.rest(0) << "!\n"; });
    std::istringstream in("start\nshout hi there\n");
    EXPECT_EQ(d.run(in, err), 0);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(out.str(), "hi there!\n");
}

// With neither a start handler nor a scene, the command fails like any other bad line: status 2
// and a message with the line number.
TEST(ScriptDriver, StartWithoutScenesIsAnError) {
    engine::World w;
    std::ostringstream out, err;
    app::ScriptDriver d(w, [&w] { w.step(1.0 / 60); }, out);
    std::istringstream in("start\n");
    EXPECT_EQ(d.run(in, err), 2);
    EXPECT_EQ(err.str(), "error: line 1: start: no scenes are registered\n");
}

}  // namespace
