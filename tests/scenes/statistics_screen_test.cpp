// The main menu's statistics screen holds the screen while it is shown: the back key closes it instead of
// leaving the game, and an ad that took the screen over it gives it back when it goes.
#include <gtest/gtest.h>

#include "backend/headless/headless_runtime.h"
#include "engine/object.h"
#include "scenes/main_menu_scene.h"
#include "scenes/scenes.h"
#include "screens/statistics_screen.h"

namespace {

TEST(StatisticsScreen, HoldsTheScreenWhileShownAndTakesItBackAfterAnAd) {
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    registerScenes(w);
    w.loadSceneNow(w.sceneIndex(scenes::kMainMenuScene));
    rt.step();
    auto* screen = w.findComponent<StatisticsScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->gameObject().activeInHierarchy());
    screen->Show();
    rt.step();
    EXPECT_EQ(w.modal(), &screen->gameObject());

    // A full-screen ad takes the screen, then goes: the statistics screen has it again.
    engine::Object& ad = w.createObject("Ad");
    w.setModal(&ad, [] {});
    rt.step();
    EXPECT_EQ(w.modal(), &ad);
    w.destroy(&ad);
    rt.step();
    rt.step();
    EXPECT_EQ(w.modal(), &screen->gameObject());

    w.pressBack();
    rt.step();
    EXPECT_FALSE(screen->gameObject().activeInHierarchy());
    EXPECT_FALSE(w.quitRequested());
    EXPECT_EQ(w.modal(), nullptr);
    // With the screen gone, back in the menu leaves the game as before.
    w.pressBack();
    rt.step();
    EXPECT_TRUE(w.quitRequested());
}

}  // namespace
