#if DF_HAVE_WINDOW
// The window's frames one call at a time, as a browser's animation-frame callback makes them: no waiting
// between calls, the time from the test's own clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "backend/sdl/window_modes.h"
#include "backend/sdl/window_session.h"
#include "engine/frame_time.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/sound_clips.h"
#include "engine/world.h"
#include "scenes/art.h"

namespace {

using backend::NextFrame;
using sdlwin::Clock;
constexpr double kStep = engine::kFixedStep;

int gSteps = 0;   // steps the game's scene has run
int gQuitAt = 0;    // the scene asks to quit at this step (0: never)

/// Counts the game's steps; shows one still sprite, so the picture never changes.
class Counter : public engine::Component {
    ENGINE_COMPONENT(Counter)
public:
    static void bindMethods(engine::MethodTable&) {}
    void update() override {
        if (++gSteps == gQuitAt) world().quitApplication();
    }
};

void counterScenes(engine::World& w) {
    w.registerScene("Count", [](engine::World& world) {
        engine::Object& o = world.createObject("Counter");
        o.addComponent<engine::SpriteRenderer>("confetti", 0);
        o.addComponent<Counter>();
    });
}

/// No sounds: the frames need none, and making the game's would only slow the test down.
class NoClips : public engine::SoundClips {
public:
    const std::vector<std::string>& ids() const override { return ids_; }
    engine::SoundClip clip(const std::string&, int) const override { return {}; }

private:
    std::vector<std::string> ids_;
};

/// A record being watched: three frames of its own, on a world of its own.
class ThreeFrames : public backend::Watch {
public:
    engine::World& input() override { return world_; }
    std::vector<engine::World*> shown() override { return {&world_}; }
    void frame() override { frames++; }
    bool over() override { return frames >= 3; }
    int frames = 0;

private:
    engine::World world_;
};

class WindowFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        gSteps = 0, gQuitAt = 0;
        dir = std::filesystem::temp_directory_path() / ("dicefuse-frames-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        options.store = (dir / "store.sqlite").string();
        options.seed = 1;
    }
    void TearDown() override {
        session.reset();
        std::filesystem::remove_all(dir);
    }

    /// Opens the window on the counting scene, the clock at the test's `now`.
    sdlwin::WindowSession& open() {
        session = std::make_unique<sdlwin::WindowSession>(options, art, sounds, counterScenes, sdlwin::ScriptRunner{});
        session->setClock([this] { return now; });
        EXPECT_EQ(session->open(), 0);
        session->world().loadSceneNow(0);
        return *session;
    }
    void later(double seconds) {
        now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    std::filesystem::path dir;
    sdlwin::WindowOptions options;
    const scenes::art::ProceduralArt art;
    const NoClips sounds;
    std::unique_ptr<sdlwin::WindowSession> session;
    Clock::time_point now = Clock::time_point() + std::chrono::hours(1);
};

TEST_F(WindowFramesTest, EachCallIsOneFrameThatRunsTheStepsItsTimeOwes) {
    sdlwin::PlayFrames frames(open());
    struct Call {
        double later;  ///< seconds the clock moves before the call
        int steps;     ///< the game's steps by the end of it
    } calls[] = {
        {0, 1},          // the first frame steps at once
        {kStep, 2},      // a 60 Hz display
        {0, 2},          // called again before a step is due: nothing runs
        {kStep / 2, 2},  // a 120 Hz display: a step every other call
        {kStep / 2, 3},
        {1.0, 3 + 6},  // a stall: at most a tenth of a second is caught up
    };
    for (const Call& c : calls) {
        later(c.later);
        ASSERT_TRUE(frames.frame());
        EXPECT_EQ(gSteps, c.steps) << "after " << c.later << " s";
    }
    const NextFrame next = frames.next();
    EXPECT_EQ(next.kind, NextFrame::Kind::Sleep);
    EXPECT_NEAR(next.seconds, kStep, 1e-6) << "the clock did not move during the frame";
}

TEST_F(WindowFramesTest, APictureThatHoldsStillRestsTheLoopUntilInput) {
    sdlwin::PlayFrames frames(open());
    for (int i = 0; i < 40; i++) {
        ASSERT_TRUE(frames.frame());
        later(kStep);
    }
    const NextFrame next = frames.next();
    EXPECT_EQ(next.kind, NextFrame::Kind::Rest);
    EXPECT_NEAR(next.seconds, backend::PlayPacer::kRestWaitMs / 1000.0, 1e-9);
    EXPECT_EQ(gSteps, 40) << "resting, the world still steps";
}

TEST_F(WindowFramesTest, TheGameQuittingEndsTheFramesForGood) {
    gQuitAt = 3;
    sdlwin::PlayFrames frames(open());
    int calls = 0;
    while (frames.frame() && calls < 100) {
        calls++;
        later(kStep);
    }
    EXPECT_EQ(calls, 2) << "the third step asked to quit, in the third call";
    EXPECT_EQ(gSteps, 3);
    EXPECT_FALSE(frames.frame()) << "over is over";
    EXPECT_EQ(gSteps, 3);
}

// The window manager's close may come as the window's close event alone (SDL adds SDL_QUIT only for what it
// takes to be the last window, and only while SDL_QUIT_ON_LAST_WINDOW_CLOSE is on): it ends the game as
// SDL_QUIT does, whether the loop was playing, resting or away.
TEST_F(WindowFramesTest, TheWindowsCloseAloneEndsTheFrames) {
    struct Case {
        const char* what;
        int stillFrames;   ///< frames before the close
        bool minimised;
    } cases[] = {{"playing", 1, false}, {"resting", 40, false}, {"away", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSteps = 0;
        sdlwin::PlayFrames frames(open());
        for (int i = 0; i < c.stillFrames; i++) {
            ASSERT_TRUE(frames.frame());
            later(kStep);
        }
        if (c.minimised) {
            frames.take(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
            ASSERT_TRUE(frames.frame());
            ASSERT_EQ(frames.next().kind, NextFrame::Kind::Away);
        }
        const int steps = gSteps;
        frames.take(windowEvent(SDL_WINDOWEVENT_CLOSE));
        later(kStep);
        EXPECT_FALSE(frames.frame()) << "the close ends the game";
        EXPECT_EQ(gSteps, steps) << "no step after the close";
        EXPECT_TRUE(session->world().quitRequested()) << "the game heard the quit (and saved)";
        session.reset();
    }
}

TEST_F(WindowFramesTest, MinimisedNothingRunsAndTheTimeAwayIsNotPlayed) {
    sdlwin::PlayFrames frames(open());
    ASSERT_TRUE(frames.frame());
    ASSERT_EQ(gSteps, 1);
    frames.take(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    later(kStep);
    ASSERT_TRUE(frames.frame());
    EXPECT_EQ(frames.next().kind, NextFrame::Kind::Away);
    EXPECT_EQ(gSteps, 1);
    later(5.0);  // away for five seconds; the desktop waits in the event queue meanwhile
    frames.take(windowEvent(SDL_WINDOWEVENT_RESTORED));
    ASSERT_TRUE(frames.frame());
    EXPECT_EQ(gSteps, 1) << "nothing owed for the time away";
    later(kStep);
    ASSERT_TRUE(frames.frame());
    EXPECT_EQ(gSteps, 2);
}

TEST_F(WindowFramesTest, AWatchTakesTheFramesUntilItIsOverAndTheGameGoesOnWhereItWas) {
    ThreeFrames* watching = nullptr;
    bool asked = false;
    options.watch = [&](engine::World&) -> std::unique_ptr<backend::Watch> {
        if (asked || gSteps < 2) return nullptr;
        asked = true;
        auto w = std::make_unique<ThreeFrames>();
        watching = w.get();
        return w;
    };
    sdlwin::PlayFrames frames(open());
    ASSERT_TRUE(frames.frame());
    later(kStep);
    ASSERT_TRUE(frames.frame());
    ASSERT_EQ(gSteps, 2);
    for (int i = 0; i < 10 && (!watching || watching->frames < 3); i++) {
        later(kStep);
        ASSERT_TRUE(frames.frame());
        EXPECT_EQ(gSteps, 2) << "the game waits while the record is watched";
    }
    ASSERT_NE(watching, nullptr);
    EXPECT_EQ(watching->frames, 3);
    later(1.0);  // a second before the call that finds the watch over: the game is not owed it
    ASSERT_TRUE(frames.frame());
    EXPECT_EQ(gSteps, 2) << "the time spent watching is not played";
    later(kStep);
    ASSERT_TRUE(frames.frame());
    EXPECT_EQ(gSteps, 3);
}

}  // namespace
#endif
