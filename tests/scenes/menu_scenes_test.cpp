// Every scene of the build as scene data: the build order, every button's binding names an operation its
// target has (with an argument it takes), and every control is on a 9:16 phone's screen.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "backend/headless/headless_runtime.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "scenes/scenes.h"
#include "screens/ui_controller.h"

namespace {

TEST(BuildList, ScenesInBuildOrderWithTheLoginScreenAtPositionTwo) {
    engine::HeadlessRuntime rt;
    registerScenes(rt.world());
    const std::vector<std::string> expected = {"00_Splash", "MainMenue", "01_MainMenu", "GamePlay",
                                               "02_LeaderboardMenu"};
    ASSERT_EQ(rt.world().sceneCount(), int(expected.size()));
    for (int i = 0; i < rt.world().sceneCount(); ++i) EXPECT_EQ(rt.world().sceneName(i), expected[size_t(i)]);
}

TEST(BuildList, EveryButtonIsBoundToAnOperationItsTargetHasAndSitsOnScreen) {
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    registerScenes(w);
    // A dialog's shade is a button with no action on purpose: it only swallows touches.
    const std::set<std::string> unbound = {"Shade"};
    for (int i = 0; i < w.sceneCount(); ++i) {
        SCOPED_TRACE(w.sceneName(i));
        w.loadSceneNow(i);
        // Each scene sets its own camera (the board's is larger than the menus', to show the 7 x 7 board);
        // the screen fitting leaves a 9:16 phone at the scene's own size.
        const float halfHeight = w.camera().size, halfWidth = w.camera().size * 9 / 16;
        for (engine::Object* o : w.objects()) {
            auto* b = o->getComponent<engine::Button>();
            if (!b || o->destroying()) continue;
            SCOPED_TRACE(o->name());
            if (!unbound.count(o->name())) {
                EXPECT_FALSE(b->onClick.empty());
            }
            for (const auto& binding : b->onClick) {
                ASSERT_TRUE(binding.target);
                const auto* entry = binding.target->methods().find(binding.method);
                ASSERT_NE(entry, nullptr) << binding.method;
                EXPECT_TRUE(engine::MethodTable::accepts(entry->kind, binding.arg)) << binding.method;
            }
            if (o->name() == "Shade") continue;  // full screen on purpose
            const engine::Vec3 p = o->position();
            const engine::Vec3 s = o->lossyScale();
            EXPECT_LE(std::fabs(p.x) + b->size.x * s.x / 2, halfWidth + 1e-4f);
            EXPECT_LE(std::fabs(p.y) + b->size.y * s.y / 2, halfHeight + 1e-4f);
        }
    }
}

}  // namespace
