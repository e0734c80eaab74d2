// The orthographic camera maps pixels to world units: size is half the visible height, and the visible
// width follows the screen's aspect ratio.
#include <gtest/gtest.h>

#include "engine/screen.h"

TEST(Camera, ScreenToWorldUsesHalfHeightAndAspect) {
    engine::Screen screen{1080, 1920, 0};
    engine::Camera cam;
    cam.size = 5;
    cam.position = {1, 0, -10};
    struct Case {
        float px, py, x, y;
    };
    const float halfW = 5.0f * 1080.0f / 1920.0f;
    for (const Case& c : {Case{540, 960, 1, 0}, Case{0, 0, 1 - halfW, 5}, Case{1080, 1920, 1 + halfW, -5},
                          Case{540, 0, 1, 5}}) {
        const engine::Vec3 w = cam.screenToWorld(screen, c.px, c.py);
        EXPECT_NEAR(w.x, c.x, 1e-4) << c.px << "," << c.py;
        EXPECT_NEAR(w.y, c.y, 1e-4) << c.px << "," << c.py;
        const engine::Vec2 back = cam.worldToScreen(screen, w);
        EXPECT_NEAR(back.x, c.px, 1e-2);
        EXPECT_NEAR(back.y, c.py, 1e-2);
    }
}
