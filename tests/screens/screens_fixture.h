#pragma once
// A headless run of the whole build (every scene, the real buttons) for the screens' tests. Each test is
// one run of the application on a world of its own, so the run's flags, mode, settings and platform
// services start fresh with it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "backend/headless/headless_runtime.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "game/game_manager.h"
#include "platform/services.h"
#include "scenes/scenes.h"
#include "scenes/settings.h"
#include "screens/ui_controller.h"
#include "seams/app_controller.h"

namespace screenstest {

class ScreensTest : public ::testing::Test {
public:
    void SetUp() override { restart(); }
    /// A fresh application run: new world (so new run state) and new store.
    void restart() {
        rt.reset();
        rt.emplace();
        registerScenes(world());
        soundsSeen_ = 0;
    }
    void TearDown() override { rt.reset(); }

    engine::World& world() { return rt->world(); }
    engine::KeyValueStore& store() { return world().store(); }
    const std::string& scene() { return world().activeScene(); }

    /// Loads a scene as the application would at start, and runs its first frame.
    void open(const std::string& name) {
        world().loadSceneNow(world().sceneIndex(name));
        rt->step();
    }

    /// The active button on the object of that name (the test fails when there is none).
    engine::Button* button(const std::string& name) {
        engine::Object* o = world().find(name);
        engine::Button* b = o ? o->getComponent<engine::Button>() : nullptr;
        EXPECT_TRUE(b && b->isActiveAndEnabled()) << "no active button " << name << " in " << scene();
        return b;
    }
    /// A real tap on the centre of the named button: through the engine's touch routing, so a dialog's shade
    /// or a hidden button decides as it would for a player.
    void tap(const std::string& name) {
        engine::Button* b = button(name);
        ASSERT_NE(b, nullptr);
        rt->tap(b->gameObject().position());
    }
    /// The active button inside `parent` named `name`.
    void tapIn(const std::string& parent, const std::string& name) {
        engine::Object* p = world().find(parent);
        ASSERT_NE(p, nullptr) << parent << " is not shown";
        engine::Object* o = findDescendant(*p, name);
        ASSERT_NE(o, nullptr) << name << " not in " << parent;
        rt->tap(o->position());
    }
    static engine::Object* findDescendant(engine::Object& root, const std::string& name) {
        for (auto* c : root.children()) {
            if (c->name() == name) return c;
            if (auto* d = findDescendant(*c, name)) return d;
        }
        return nullptr;
    }
    bool shown(const std::string& name) {
        engine::Object* o = world().findIncludingInactive(name);
        return o && o->activeInHierarchy();
    }
    /// Effect clips played since the last call.
    std::vector<std::string> takeSounds() {
        auto& plays = world().recordedAudio().plays;
        std::vector<std::string> out;
        for (size_t i = soundsSeen_; i < plays.size(); ++i) out.push_back(plays[i].clip);
        soundsSeen_ = plays.size();
        return out;
    }

    GameManager* gm() { return world().findComponent<GameManager>(); }
    UI_Controller* ui() { return world().findComponent<UI_Controller>(); }
    bool logHas(const std::string& text) { return world().log().contains(text); }
    int logCount(const std::string& text) {
        int n = 0;
        for (const auto& l : world().log().lines())
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }

    /// Runs `trigger`, then frames until a scene load happens; returns the game seconds from the end of the
    /// trigger to that load (0 when the load happened inside the trigger's own frame), or -1 after `limit`.
    double secondsToLoad(const std::function<void()>& trigger, double limit = 3) {
        const uint64_t before = world().sceneLoads();
        trigger();
        if (world().sceneLoads() != before) return 0;
        const double t0 = world().time().time;
        while (world().time().time - t0 < limit) {
            rt->step();
            if (world().sceneLoads() != before) return world().time().time - t0;
        }
        return -1;
    }

    std::optional<engine::HeadlessRuntime> rt;

private:
    size_t soundsSeen_ = 0;
};

}  // namespace screenstest
