#include "screens_fixture.h"

namespace screenstest {
namespace {

TEST_F(ScreensTest, SplashHandsOverToTheLoginScreenOnItsFirstFrame) {
    world().loadSceneNow(0);
    EXPECT_EQ(scene(), "00_Splash");
    rt->step();
    EXPECT_EQ(scene(), "01_MainMenu");
}

}  // namespace
}  // namespace screenstest
