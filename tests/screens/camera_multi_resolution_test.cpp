#include "screens/camera_multi_resolution.h"

#include <gtest/gtest.h>

#include "backend/headless/headless_runtime.h"
#include "engine/object.h"
#include "scenes/gameplay_scene.h"
#include "screens_fixture.h"

namespace {

using engine::Screen;

// A weight no rule ever sets, so "unchanged" is visible.
constexpr float kSceneWeight = 0.25f;
constexpr float kSceneCamera = 5.0f;

struct Fitted {
    int rr;
    float camera;
    float canvas1, canvas2;
    int sleep;
    std::vector<engine::Vec3> buttons;
};

/// One screen with a CameraMultiResolution, fitted on its first frame.
Fitted fit(int width, int height, bool mainScreen, bool boardScreen, bool withCanvases = true) {
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    w.screen().width = width;
    w.screen().height = height;
    w.screen().sleepTimeout = 30;
    w.camera().size = kSceneCamera;
    engine::Object& canvases = w.createObject("Canvases");
    auto& c1 = canvases.addComponent<engine::CanvasScaler>();
    auto& c2 = canvases.addComponent<engine::CanvasScaler>();
    c1.matchWidthOrHeight = c2.matchWidthOrHeight = kSceneWeight;
    engine::Object& b1 = w.createObject("Easy");
    b1.setPosition({0.5f, -1, 3});
    engine::Object& b2 = w.createObject("Hard");
    b2.setPosition({0, -2.5f, 0});
    engine::Object& o = w.createObject("ScreenFit");
    auto& cmr = o.addComponent<CameraMultiResolution>();
    cmr.ISMainScreen = mainScreen;
    cmr.IsGamePlayScreen = boardScreen;
    if (withCanvases) {
        cmr.canvas1 = &c1;
        cmr.canvas2 = &c2;
    }
    cmr.difficulty_Buttons = {&b1, &b2};
    rt.step();
    return {CameraMultiResolution::roundedRatioHundredths(width, height), w.camera().size, c1.matchWidthOrHeight,
            c2.matchWidthOrHeight, w.screen().sleepTimeout, {b1.position(), b2.position()}};
}

TEST(CameraMultiResolution, RatioRoundsToHundredthsWithTiesToEven) {
    struct Case {
        int w, h, rr;
    };
    const Case cases[] = {
        {1200, 1920, 62},  // 0.625: a tie, goes to the even 62 (not 63)
        {1080, 1920, 56},  // 0.5625
        {1080, 2340, 46}, {1440, 3200, 45}, {1080, 2280, 47}, {720, 1500, 48}, {1080, 2160, 50},
        {480, 800, 60},   {1600, 2532, 63}, {1536, 2048, 75}, {1080, 2220, 49},
        {1000, 1600, 62},  // 0.625 again, another tie
        {1000, 1000, 100}, {1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraMultiResolution::roundedRatioHundredths(c.w, c.h), c.rr) << c.w << " x " << c.h;
}

TEST(CameraMultiResolution, BoardScreenFittingByRatio) {
    // The net result of the board screen's rules; -1 means "the scene's own value".
    struct Row {
        int w, h;
        float camera, canvas1, canvas2;
    };
    const float same = -1;
    const Row rows[] = {
        {1440, 3200, 6.4f, 0, 0},       // 0.45
        {1080, 2340, 6.4f, 0, 0},       // 0.46
        {1080, 2280, 6.4f, 0, 0},       // 0.47
        {720, 1500, 6.4f, 0, same},     // 0.48
        {1080, 2160, 6.4f, 0, same},    // 0.5
        {480, 800, same, 0, 0},         // 0.6
        {1200, 1920, 6.4f, 1, same},    // 0.62 (halves going up would give 0.63 and the row below)
        {1600, 2532, same, 0, 0},       // 0.63
        {1536, 2048, same, 0, 0},       // 0.75
        {1080, 1920, same, same, same}, // 0.56
        {1080, 2220, same, same, same}, // 0.49
    };
    for (const Row& r : rows) {
        const Fitted f = fit(r.w, r.h, false, true);
        SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
        EXPECT_FLOAT_EQ(f.camera, r.camera == same ? kSceneCamera : r.camera);
        EXPECT_FLOAT_EQ(f.canvas1, r.canvas1 == same ? kSceneWeight : r.canvas1);
        EXPECT_FLOAT_EQ(f.canvas2, r.canvas2 == same ? kSceneWeight : r.canvas2);
        // The board never lets the device sleep, whatever the ratio.
        EXPECT_EQ(f.sleep, Screen::kNeverSleep);
        // The board fitting never moves the difficulty buttons.
        EXPECT_FLOAT_EQ(f.buttons[0].y, -1);
    }
}

TEST(CameraMultiResolution, MainMenuFittingByRatio) {
    struct Row {
        int w, h;
        float canvas1;
        bool lifted;
    };
    const Row rows[] = {
        {1536, 2048, 1, false},           // 0.75
        {1200, 1920, 1, false},           // 0.62
        {480, 800, 1, false},             // 0.6
        {1080, 2340, kSceneWeight, true}, // 0.46: buttons rise, canvas untouched
        {720, 1500, kSceneWeight, true},  // 0.48
        {1080, 1920, kSceneWeight, false},
        {1440, 3200, kSceneWeight, false},  // 0.45 is a board-only ratio
    };
    for (const Row& r : rows) {
        const Fitted f = fit(r.w, r.h, true, false);
        SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
        EXPECT_FLOAT_EQ(f.canvas1, r.canvas1);
        EXPECT_FLOAT_EQ(f.canvas2, kSceneWeight);
        EXPECT_FLOAT_EQ(f.camera, kSceneCamera);
        EXPECT_EQ(f.sleep, Screen::kSystemSetting);
        if (r.lifted) {
            // Up by 12 world units, depth 0; x kept.
            EXPECT_FLOAT_EQ(f.buttons[0].y, 11);
            EXPECT_FLOAT_EQ(f.buttons[0].x, 0.5f);
            EXPECT_FLOAT_EQ(f.buttons[0].z, 0);
            EXPECT_FLOAT_EQ(f.buttons[1].y, 9.5f);
        } else {
            EXPECT_FLOAT_EQ(f.buttons[0].y, -1);
            EXPECT_FLOAT_EQ(f.buttons[0].z, 3);
        }
    }
}

TEST(CameraMultiResolution, BothFittingsRunMainFirstSoTheBoardSleepRuleWins) {
    const Fitted f = fit(1200, 1920, true, true);
    EXPECT_EQ(f.sleep, Screen::kNeverSleep);
    // 0.62: main menu sets canvas1 to 1, then the board's rule sets it to 1 as well, and the camera to 6.4.
    EXPECT_FLOAT_EQ(f.canvas1, 1);
    EXPECT_FLOAT_EQ(f.camera, 6.4f);
    // 0.46: the main menu lifts the buttons, then the board zeroes both canvases.
    const Fitted tall = fit(1080, 2340, true, true);
    EXPECT_FLOAT_EQ(tall.buttons[0].y, 11);
    EXPECT_FLOAT_EQ(tall.canvas1, 0);
    EXPECT_FLOAT_EQ(tall.canvas2, 0);
    EXPECT_EQ(tall.sleep, Screen::kNeverSleep);
}

TEST(CameraMultiResolution, EmptyCanvasesAreSkippedAndWithoutFlagsNothingChanges) {
    const Fitted f = fit(1536, 2048, true, true, /*withCanvases=*/false);
    EXPECT_FLOAT_EQ(f.canvas1, kSceneWeight);
    EXPECT_FLOAT_EQ(f.canvas2, kSceneWeight);
    const Fitted none = fit(1200, 1920, false, false);
    EXPECT_FLOAT_EQ(none.camera, kSceneCamera);
    EXPECT_FLOAT_EQ(none.canvas1, kSceneWeight);
    EXPECT_EQ(none.sleep, 30);
}

// A window resized or a phone turned fits again, each time from the scene's own values: the camera of a size
// the rules leave alone comes back, and the difficulty buttons rise once, not once per fitting.
TEST(CameraMultiResolution, FitsAgainOnEveryResizeFromTheScenesOwnValues) {
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    w.screen() = {1080, 1920, 0};
    w.camera().size = kSceneCamera;
    engine::Object& canvases = w.createObject("Canvases");
    auto& c1 = canvases.addComponent<engine::CanvasScaler>();
    c1.matchWidthOrHeight = kSceneWeight;
    engine::Object& easy = w.createObject("Easy");
    easy.setPosition({0.5f, -1, 3});
    auto& cmr = w.createObject("ScreenFit").addComponent<CameraMultiResolution>();
    cmr.ISMainScreen = cmr.IsGamePlayScreen = true;
    cmr.canvas1 = &c1;
    cmr.difficulty_Buttons = {&easy};
    rt.step();
    ASSERT_FLOAT_EQ(w.camera().size, kSceneCamera);
    struct Step {
        int w, h;
        float camera, canvas1, buttonY;
    } steps[] = {
        {1200, 1920, 6.4f, 1, -1},            // 0.62
        {1080, 2340, 6.4f, 0, 11},            // 0.46: the buttons rise by 12
        {1080, 2339, 6.4f, 0, 11},            // still 0.46: they do not rise again
        {1080, 1920, kSceneCamera, kSceneWeight, -1},  // 0.56: the scene's own values
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(std::to_string(st.w) + " x " + std::to_string(st.h));
        EXPECT_TRUE(w.resizeScreen(st.w, st.h));
        EXPECT_FLOAT_EQ(w.camera().size, st.camera);
        EXPECT_FLOAT_EQ(c1.matchWidthOrHeight, st.canvas1);
        EXPECT_FLOAT_EQ(easy.position().y, st.buttonY);
        EXPECT_EQ(w.screen().sleepTimeout, Screen::kNeverSleep);
        rt.step();
    }
    EXPECT_FALSE(w.resizeScreen(1080, 1920)) << "the same size is no resize";
}

// The real scenes carry the fitting: the board on a 1200 x 1920 tablet zooms out to 6.4, and going back to the
// main menu puts the menu's own camera back (the camera is the world's, not the scene's).
class SceneFitting : public screenstest::ScreensTest {};

TEST_F(SceneFitting, BoardSceneOnA1200x1920ScreenTakesCameraSize64AndTheMenuRestoresItsOwn) {
    world().screen() = {1200, 1920, 0};
    open("GamePlay");
    EXPECT_FLOAT_EQ(world().camera().size, 6.4f);
    EXPECT_EQ(world().screen().sleepTimeout, Screen::kNeverSleep);
    open("MainMenue");
    EXPECT_FLOAT_EQ(world().camera().size, 5.0f);
    EXPECT_EQ(world().screen().sleepTimeout, Screen::kSystemSetting);
}

// A window made narrow while the board is shown: what was cut off at its old fitting is on screen again at
// once, not only from the next scene on.
TEST_F(SceneFitting, TheBoardNarrowedWhileShownKeepsItsEdgesOnScreen) {
    world().resizeScreen(540, 960);
    GameManager::currentMode_ID(world()) = 3;
    open("GamePlay");
    rt->frames(2);
    world().resizeScreen(360, 780);
    rt->step();
    const engine::Screen& s = world().screen();
    const engine::Camera& cam = world().camera();
    for (const char* name : {"PauseBtn", "BoardHomeBtn", "UndoBtn", "PowerUpBtn"}) {
        SCOPED_TRACE(name);
        engine::Object* o = world().find(name);
        ASSERT_NE(o, nullptr);
        auto* b = o->getComponent<engine::Button>();
        ASSERT_NE(b, nullptr);
        // Nine tenths of it at least (its rim may touch the edge, as on a fresh start at this size).
        const float left = cam.worldToScreen(s, {o->position().x - b->size.x * 0.4f, 0, 0}).x;
        const float right = cam.worldToScreen(s, {o->position().x + b->size.x * 0.4f, 0, 0}).x;
        EXPECT_GE(left, 0);
        EXPECT_LE(right, float(s.width));
    }
// The board's outer columns: their cells' centres are inside the window.
    for (float x : {scenes::cellPosition(3, 0, 0).x, scenes::cellPosition(3, 0, 4).x}) {
        const float px = cam.worldToScreen(s, {x, 0, 0}).x;
        EXPECT_GT(px, 0);
        EXPECT_LT(px, float(s.width));
    }
}

}  // namespace
