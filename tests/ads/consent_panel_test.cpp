// The main menu's consent question, reached the way a player reaches the menu (the first scene brings the ads).
#include <gtest/gtest.h>

#include <optional>

#include "ads/admob_ads.h"
#include "backend/headless/headless_runtime.h"
#include "engine/object.h"
#include "engine/store.h"
#include "game/store_codec.h"
#include "platform/services.h"
#include "scenes/scenes.h"

namespace {

// Every run() builds a new runtime, so an answer stored in one pass of a loop cannot reach the
// next. world(), shown() and tap() all read through rt, so a test must call run() or fill rt
// itself before using them.
class ConsentPanel : public ::testing::Test {
public:
    /// A run that opens the first scene and then the main menu; `prepare` runs on the store first.
    void run(const std::function<void(engine::KeyValueStore&)>& prepare = {}) {
        rt.reset();
        rt.emplace();
        // The store is filled before any scene is loaded, so a prepared answer is already there
        // when the menu decides whether to ask.
        if (prepare) prepare(world().store());
        registerScenes(world());
        // Scene 0 gets a frame of its own before the menu loads. Without that visit the menu has
        // no panel at all, which the last test checks.
        world().loadSceneNow(0);
        rt->step();
        world().loadSceneNow(world().sceneIndex("MainMenue"));
        rt->step();
    }
    engine::World& world() { return rt->world(); }
    bool shown() {
        engine::Object* o = world().findIncludingInactive("ConsentPanel");
        // A panel that was never built and one that is hidden both give false.
        return o && o->activeInHierarchy();
    }
    void tap(const std::string& name) {
        engine::Object* o = world().find(name);
        // ASSERT_NE leaves only this helper, so the null is never used, but the calling test
        // carries on with a failure recorded.
        ASSERT_NE(o, nullptr) << name << " is not shown";
        rt->tap(o->position());
    }
    std::optional<engine::HeadlessRuntime> rt;
};

TEST_F(ConsentPanel, AskedUntilAnsweredAndTheAnswerReachesTheStoreAndTheNetworks) {
    struct Case {
        const char* button;
        int stored;
        bool personalised;
    };
    for (const Case& c : {Case{"ConsentYesButton", 1, true}, Case{"ConsentNoButton", 2, false}}) {
        SCOPED_TRACE(c.button);
        run();
        ASSERT_TRUE(shown());
        tap(c.button);
        EXPECT_FALSE(shown());
        // The default of -1 is neither answer (1 is yes, 2 is no), so a key that was never written
        // fails here.
        EXPECT_EQ(world().store().getInt(kUserConsentKey, -1), c.stored);
        EXPECT_EQ(world().store().getInt(kCcpaConsentKey, -1), c.stored);
        EXPECT_EQ(platform::firstAdNetwork(world()).personalisedAds(), c.personalised);
        EXPECT_EQ(platform::secondAdNetwork(world()).personalisedAds(), c.personalised);
    }
}

TEST_F(ConsentPanel, OnceEitherKeyIsStoredItWaitsForTheAdChoicesButton) {
    // One key at a time, with the other left unset, shows that either is enough to hold the
    // question back.
    for (const char* key : {kUserConsentKey, kCcpaConsentKey}) {
        SCOPED_TRACE(key);
        run([key](engine::KeyValueStore& s) { s.setInt(key, 1); });
        EXPECT_FALSE(shown());
        tap("AdChoicesButton");
        EXPECT_TRUE(shown());
        tap("ConsentNoButton");
        // The new answer replaces the stored one: user_consent cases that began at 1 now read 2,
        // and those that began unset read 2 as well.
        EXPECT_EQ(world().store().getInt(kUserConsentKey, -1), 2);
    }
}

TEST_F(ConsentPanel, TheBackKeyStillQuitsAndLeavesTheQuestionUnanswered) {
    run();
    ASSERT_TRUE(shown());
    rt->back();
    rt->step();
    EXPECT_TRUE(world().quitRequested());
    EXPECT_FALSE(world().store().hasKey(kUserConsentKey));
    EXPECT_FALSE(world().store().hasKey(kCcpaConsentKey));
}

TEST_F(ConsentPanel, NotBuiltWithoutTheAds) {
    // rt is filled by hand instead of through run(), which would visit scene 0 first.
    rt.emplace();
    registerScenes(world());
    world().loadSceneNow(world().sceneIndex("MainMenue"));
    rt->step();
    // The search covers inactive objects too, so a panel that was built but hidden would fail.
    EXPECT_EQ(world().findIncludingInactive("ConsentPanel"), nullptr);
    EXPECT_EQ(world().findIncludingInactive("AdChoicesButton"), nullptr);
}

}  // namespace
