/*
 * Runs the SDL window program inside the test process, mostly by calling runWindow with tiny
 * scenes and judging its exit code, its saved picture and its error output. The fixture gives SDL
 * drivers that need no screen or sound card, and a temporary directory for scripts, pictures and
 * the store. The demo scene moves a red sprite by a fixed amount each frame, so where red is found
 * in the picture tells how many frames ran. Command line parsing is tested apart, without a
 * window. Environment variables belong to the whole process, so a test that needs other values
 * undoes its change before it ends.
 */
#if DF_HAVE_WINDOW
#include "backend/sdl/window_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "backend/shared/png.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/world.h"
#include "scenes/art.h"
#include "scenes/sound_synth.h"

namespace {

/// Walks right by a fixed step every frame: its position counts the frames that ran.
class Walker : public engine::Component {
    ENGINE_COMPONENT(Walker)
public:
    static void bindMethods(engine::MethodTable&) {}
    void update() override {
        // `p` is a copy, so the move counts only once setPosition hands it back.
        auto p = gameObject().position();
        p.x += 0.02f;
        gameObject().setPosition(p);
    }
};

void demoScenes(engine::World& w) {
    w.registerScene("Demo", [](engine::World& world) {
        // On black, only the sprite can pass the `red` check.
        world.camera().background = {0, 0, 0, 1};
        engine::Object& o = world.createObject("Red");
        o.setPosition({-2, 2, 0});
        o.addComponent<engine::SpriteRenderer>("confetti", 0).color = {1, 0, 0, 1};
        o.addComponent<Walker>();
    });
}

/// Ends the run on its first frame, so a window that did open (where none should) cannot keep a test waiting.
class QuitAtOnce : public engine::Component {
    ENGINE_COMPONENT(QuitAtOnce)
public:
    static void bindMethods(engine::MethodTable&) {}
    void update() override { world().quitApplication(); }
};

void quittingScenes(engine::World& w) {
    w.registerScene("Quit", [](engine::World& world) { world.createObject("Quit").addComponent<QuitAtOnce>(); });
}

class WindowAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The offscreen driver needs no X server; the software renderer keeps pixels stable.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The last argument 0 keeps a value that is already in the environment, so a run can be
        // started with other drivers.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        // The process id keeps test processes that run side by side out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("dicefuse-window-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Takes the options by value, so the caller's `screenshot` stays as it was. The picture is
    // read only when success is expected; otherwise, or when reading fails, what comes back may
    // hold no pixels.
    backend::Image shoot(sdlwin::WindowOptions o, const sdlwin::ScriptRunner& runner, int expectRc = 0) {
        o.screenshot = (dir / "shot.png").string();
        const int rc = sdlwin::runWindow(o, art, sounds, demoScenes, runner);
        EXPECT_EQ(rc, expectRc);
        backend::Image img;
        std::string why;
        if (expectRc == 0) {
            EXPECT_TRUE(backend::readPng(o.screenshot, img, why)) << why;
        }
        return img;
    }
    // Four bytes a pixel, row after row; (x, y) must lie inside the picture, as nothing here
    // checks it. The limits leave some room for blending and scaling.
    static bool red(const backend::Image& img, int x, int y) {
        const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
        return p[0] > 200 && p[1] < 40 && p[2] < 40;
    }

    std::filesystem::path dir;
    const scenes::art::ProceduralArt art;
    const scenes::sound::SynthesizedClips sounds;
};

TEST_F(WindowAppTest, ScreenshotShowsTheFirstSceneAfterTheGivenTime) {
    sdlwin::WindowOptions o;
    o.after = 0.5;  // 30 frames: the walker has gone 0.6 to the right
    const backend::Image img = shoot(o, {});
    // An assertion, because the pixel positions below hold only for this size.
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    // World (-1.4, 2) is pixel (135.6, 288) at 96 pixels a unit.
    EXPECT_TRUE(red(img, 136, 288));
    // The start, x = -2, is 2 * 96 = 192 pixels left of the middle column 270, at pixel 78.
    EXPECT_FALSE(red(img, 270 - 192, 288)) << "it has left its start";
    EXPECT_FALSE(red(img, 400, 700));
}

TEST_F(WindowAppTest, TheScriptRunsOnTheWindowsWorldAtTheFixedStep) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // window reads it.
    std::ofstream(dir / "script.txt") << "frames 45\n";
    sdlwin::WindowOptions o;
    o.script = (dir / "script.txt").string();
    o.after = 0.25;  // 15 more: 60 frames in all, 1.2 to the right
    int calls = 0;
    const backend::Image img = shoot(o, [&](engine::World& w, const std::function<void()>& step, std::istream& in,
                                           std::ostream&) {
        calls++;
        std::string word;
        int n = 0;
        in >> word >> n;
        EXPECT_EQ(word, "frames");
        // The scene has to be there before the first step, or the walker would miss some of the
        // 45.
        w.loadSceneNow(0);
        for (int i = 0; i < n; i++) step();
        // 45 steps make 0.75 s.
        EXPECT_NEAR(w.time().unscaledTime, n / 60.0, 1e-6);
        return 0;
    });
    // Were the runner never called, the expectations inside it would pass unnoticed.
    EXPECT_EQ(calls, 1);
    // World (-0.8, 2) is pixel (193.2, 288).
    EXPECT_TRUE(red(img, 193, 288));
    // This is where frame 30 had the walker; by frame 60 it must have moved on.
    EXPECT_FALSE(red(img, 136, 288));
}

TEST_F(WindowAppTest, AFailingScriptFailsTheRunAndSavesNothing) {
    std::ofstream(dir / "script.txt") << "bogus\n";
    sdlwin::WindowOptions o;
    o.script = (dir / "script.txt").string();
    // The runner's 2 must come out as the exit code of the whole run.
    shoot(o, [](engine::World&, const std::function<void()>&, std::istream&, std::ostream&) { return 2; }, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

TEST_F(WindowAppTest, AMissingFontIsAClearError) {
    setenv("DF_FONT", "/nonexistent/font.ttf", 1);
    testing::internal::CaptureStderr();
    sdlwin::WindowOptions o;
    o.screenshot = (dir / "shot.png").string();
    const int rc = sdlwin::runWindow(o, art, sounds, demoScenes, {});
    const std::string err = testing::internal::GetCapturedStderr();
    // Cleared before the expectations, so that later tests in this process don't get the bad path.
    unsetenv("DF_FONT");
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("/nonexistent/font.ttf"), std::string::npos) << err;
    EXPECT_NE(err.find("fonts-dejavu-core"), std::string::npos) << err;
}

/// Takes a variable out of the environment for one test and puts it back after.
struct EnvAside {
    std::string name;
    // Empty when the variable was not set at all, which differs from being set to an empty string.
    std::optional<std::string> was;
    explicit EnvAside(const char* n) : name(n) {
        // Copied before unsetenv, since the pointer from getenv need not stay valid after it.
        if (const char* v = std::getenv(n)) was = v;
        unsetenv(n);
    }
    ~EnvAside() {
        if (was) setenv(name.c_str(), was->c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// SDL_VIDEODRIVER is put aside too, because SetUp has filled it in and SDL would not choose a
// driver for itself.
TEST_F(WindowAppTest, WithoutADisplayPlayIsRefusedAndAScreenshotIsStillMade) {
    // As on a machine with no desktop: SDL falls back to a driver that draws into memory only.
    const EnvAside display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    sdlwin::WindowOptions o;
    o.store = (dir / "store.sqlite").string();
    testing::internal::CaptureStderr();
    // With no screenshot asked for, this is a run for play.
    const int rc = sdlwin::runWindow(o, art, sounds, quittingScenes, {});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("dicefuse: no display: "), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(o.store)) << "ended before it opened the store";
    // A screenshot needs no screen.
    o.after = 0.1;
    const backend::Image img = shoot(o, {});
    EXPECT_EQ(img.width, 540);
}

TEST(WindowOptions, CommandLinesAreParsedStrictly) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{}, true},
        {{"--screenshot", "a.png"}, true},
        {{"--screenshot", "a.png", "--after", "2.5", "--script", "s.txt", "--store", "x", "--seed", "7"}, true},
        {{"--size", "720x1280"}, true},
        {{"--screenshot"}, false},
        {{"--after", "1"}, false},  // no screenshot to wait for
        {{"--screenshot", "a.png", "--after", "-1"}, false},
        {{"--screenshot", "a.png", "--after", "soon"}, false},
        {{"--seed", "0"}, false},
        {{"--seed", "1.5"}, false},
        {{"--size", "720"}, false},
        {{"--size", "10x10"}, false},
        {{"--fullscreen"}, false},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        // The strings stay owned by the case, which outlives the call. There is no program name in
        // front: the first entry is already an option.
        for (auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        // Fresh options for each case, so nothing parsed earlier can affect the next.
        sdlwin::WindowOptions o;
        std::string error;
        std::string joined;
        for (auto& a : c.args) joined += a + " ";
        EXPECT_EQ(sdlwin::parseWindowOptions(int(argv.size()), argv.data(), o, error), c.ok) << joined << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << joined;
        }
    }
    const char* full[] = {"--screenshot", "a.png", "--after", "2.5", "--seed", "7", "--size", "720x1280"};
    sdlwin::WindowOptions o;
    std::string error;
    // 8 counts the entries of `full`, four options with a value each; it has to change along with
    // the array.
    ASSERT_TRUE(sdlwin::parseWindowOptions(8, const_cast<char**>(full), o, error));
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_DOUBLE_EQ(o.after, 2.5);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
}

}  // namespace
#endif
