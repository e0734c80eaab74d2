// The frame contract: lifecycle order, creation and destruction timing, handles, by-name calls,
// scenes and kept objects.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/headless/headless_runtime.h"
#include "engine/collider.h"
#include "engine/probe.h"
#include "engine/tween.h"

using engine::Handle;
using engine::HeadlessRuntime;
using engine::Object;
using engine::World;
using enginetest::Probe;

namespace {

struct Holder : engine::Component {
    ENGINE_COMPONENT(Holder)
public:
    static void bindMethods(engine::MethodTable&) {}
    int field = 0;
    int seenAtAwake = -1;
    void awake() override { seenAtAwake = field; }
};

struct Order : engine::Component {
    ENGINE_COMPONENT(Order)
public:
    static void bindMethods(engine::MethodTable& t) { t.add("Call", &Order::Call); }
    std::vector<std::string>* ev = nullptr;
    void Call() { ev->push_back("call"); }
    engine::Routine routine() {
        co_await engine::NextFrame();
        ev->push_back("routine");
    }
};

std::vector<std::string> only(const std::vector<std::string>& ev, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : ev)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

}  // namespace

TEST(Lifecycle, CreationRunsAwakeAndEnableAtOnceStartAndUpdateNextFrame) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    Object& o = rt.world().createObject("a");
    o.addComponent<Probe>(&ev, "a");
    EXPECT_EQ(ev, (std::vector<std::string>{"a.awake", "a.enable"}));
    rt.step();
    EXPECT_EQ(ev, (std::vector<std::string>{"a.awake", "a.enable", "a.start", "a.update"}));
    rt.step();
    EXPECT_EQ(ev.back(), "a.update");
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "a.start"), 1);
}

TEST(Lifecycle, ObjectCreatedDuringAFrameExistsAtOnceAndIsUpdatedFromTheNextFrame) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    Object& a = rt.world().createObject("a");
    auto& pa = a.addComponent<Probe>(&ev, "a");
    bool made = false;
    pa.onUpdate = [&] {
        if (made) return;
        made = true;
        Object& b = rt.world().createObject("b");
        b.addComponent<Probe>(&ev, "b");
        ev.push_back("made b");
    };
    rt.step();
    EXPECT_EQ(only(ev, "b."), (std::vector<std::string>{"b.awake", "b.enable"}));
    rt.step();
    EXPECT_EQ(only(ev, "b."), (std::vector<std::string>{"b.awake", "b.enable", "b.start", "b.update"}));
}

TEST(Lifecycle, TemplateFieldsAreSetBeforeAwake) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    Object& root = rt.world().instantiate([](World& w) -> Object& {
        Object& r = w.createObject("root");
        r.addComponent<Holder>().field = 7;
        w.createObject("child", &r);
        return r;
    });
    EXPECT_EQ(root.getComponent<Holder>()->seenAtAwake, 7);
    EXPECT_EQ(root.childCount(), 1u);
}

TEST(Lifecycle, InactiveObjectsAwakeWhenFirstActivatedAndDisableOnDeactivation) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    Object& parent = rt.world().createObject("p");
    parent.setActive(false);
    Object& child = rt.world().createObject("c", &parent);
    child.addComponent<Probe>(&ev, "c");
    EXPECT_TRUE(ev.empty());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.setActive(true);
    EXPECT_EQ(ev, (std::vector<std::string>{"c.awake", "c.enable"}));
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(ev, (std::vector<std::string>{"c.awake", "c.enable", "c.disable", "c.enable"}));
}

TEST(FrameOrder, PhasesRunInTheDocumentedOrder) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    World& w = rt.world();
    Object& pad = w.createObject("pad");
    pad.addComponent<engine::BoxArea>(2.0f, 2.0f);
    pad.addComponent<Probe>(&ev, "pad");
    Object& mover = w.createObject("mover");
    auto& area = mover.addComponent<engine::BoxArea>(1.0f, 1.0f);
    area.body = 1;
    auto& probe = mover.addComponent<Probe>(&ev, "mover");
    auto& order = mover.addComponent<Order>();
    order.ev = &ev;
    rt.step();  // start() runs; the areas overlap from this frame's overlap step
    order.invoke("Call", 0);
    order.startRoutine(order.routine());
    w.touchDown({0, 0, 0});
    probe.onUpdate = [&] {
        ev.push_back("update-hook");
        w.destroy(&pad);  // goes at the end of this frame, after everything else has run
    };
    ev.clear();
    rt.step();
    const std::vector<std::string> expected{
        "mover.down",                        // 1. input
        "pad.stay:mover", "mover.stay:pad",  // 2. overlap: the earlier registered area's side first
        "pad.update", "mover.update", "update-hook",  // 3. update, in creation order
        "call",                              // 4. delayed calls
        "routine",                           // 5. routines
        "pad.disable", "pad.destroy",        // 7. end of frame
    };
    EXPECT_EQ(ev, expected);
    ev.clear();
    probe.onUpdate = nullptr;
    rt.step();
    // The pad's area went with it: the survivor hears the overlap end, with an empty other side.
    EXPECT_EQ(only(ev, "mover.exit"), (std::vector<std::string>{"mover.exit:?"}));
}

TEST(Destruction, HandlesReadEmptyAfterTheFrameAndNotBefore) {
    HeadlessRuntime rt;
    World& w = rt.world();
    Object& parent = w.createObject("parent");
    Object& child = w.createObject("child", &parent);
    auto& probe = child.addComponent<Probe>(nullptr, "c");
    Handle<Object> hp(parent), hc(child);
    Handle<Probe> hprobe(probe);
    w.destroy(&parent);
    EXPECT_TRUE(hp && hc && hprobe);  // still there until the end of the frame
    rt.step();
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);  // children go with their parent
    EXPECT_FALSE(hprobe);
    EXPECT_EQ(w.find("parent"), nullptr);
}

TEST(Destruction, ADestroyedObjectGetsNoMoreUpdatesAndAStaleHandleNeverResolvesToANewObject) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    World& w = rt.world();
    Object& a = w.createObject("a");
    a.addComponent<Probe>(&ev, "a");
    rt.step();
    Handle<Object> stale(a);
    w.destroy(&a);
    ev.clear();
    rt.step();
    EXPECT_TRUE(only(ev, "a.update").empty());
    // Reuse the freed slot many times: the old generation must keep missing.
    for (int i = 0; i < 50; ++i) {
        Object& n = w.createObject("n");
        EXPECT_FALSE(stale);
        w.destroy(&n);
        rt.step();
    }
}

TEST(Destruction, DelayedDestructionHappensAfterTheDelay) {
    HeadlessRuntime rt;
    World& w = rt.world();
    Object& a = w.createObject("a");
    Handle<Object> h(a);
    w.destroy(&a, 0.5);
    rt.advance(0.45);
    EXPECT_TRUE(h);
    rt.advance(0.1);
    EXPECT_FALSE(h);
}

TEST(Destruction, ADestroyedComponentGoesAloneAndItsObjectStays) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    World& w = rt.world();
    Object& a = w.createObject("a");
    auto& p = a.addComponent<Probe>(&ev, "a");
    Handle<Probe> hp(p);
    w.destroy(&p);
    EXPECT_EQ(a.getComponent<Probe>(), nullptr);
    rt.step();
    EXPECT_FALSE(hp);
    EXPECT_NE(w.find("a"), nullptr);
    EXPECT_EQ(only(ev, "a.destroy").size(), 1u);
}

TEST(Hierarchy, ReparentingAppendsLastAndKeepsOrMapsTheTransform) {
    HeadlessRuntime rt;
    World& w = rt.world();
    Object& p = w.createObject("p");
    p.setLocalPosition({10, 0, 0});
    p.setLocalEuler({0, 0, 90});
    p.setLocalScale({2, 2, 1});
    Object& a = w.createObject("a", &p);
    Object& b = w.createObject("b", &p);
    a.setParent(&p);  // same parent: moves to the end
    EXPECT_EQ(p.child(0), &b);
    EXPECT_EQ(p.child(1), &a);
    a.setLocalPosition({1, 0, 0});
    const engine::Vec3 wp = a.position();
    EXPECT_NEAR(wp.x, 10, 1e-5);
    EXPECT_NEAR(wp.y, 2, 1e-5);  // turned a quarter and doubled
    a.setParent(nullptr, true);  // detach to the scene root, keeping where it is
    EXPECT_NEAR(a.position().y, 2, 1e-5);
    EXPECT_NEAR(a.euler().z, 90, 1e-5);
    EXPECT_NEAR(a.lossyScale().x, 2, 1e-5);
    a.setPosition({3, 4, 0});
    EXPECT_EQ(a.localPosition(), engine::Vec3(3, 4, 0));
    b.setPosition({10, 0, 0});
    EXPECT_NEAR(b.localPosition().x, 0, 1e-5);
    EXPECT_EQ(w.find("b"), &b);
}

TEST(Methods, DelayedCallsByNameRunOnTimeWithArgumentsAndUnknownNamesAreLogged) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    World& w = rt.world();
    Object& a = w.createObject("a");
    auto& p = a.addComponent<Probe>(&ev, "a");
    rt.step();
    ev.clear();
    p.invoke("Ping", 0.3);
    p.invoke("TakeInt", 0.1, 5);
    p.invoke("TakeFloat", 0.1, 2);  // an int widens to a float parameter
    p.invoke("TakeObject", 0.1, Handle<Object>(a));
    p.invoke("NoSuchOperation", 0.1);
    p.invoke("TakeInt", 0.1, std::string("five"));
    EXPECT_TRUE(w.log().contains("unknown operation \"NoSuchOperation\""));
    EXPECT_TRUE(w.log().contains("TakeInt takes int"));
    rt.advance(0.1);
    EXPECT_EQ(only(ev, "a.Take"), (std::vector<std::string>{"a.TakeInt:5", "a.TakeFloat:2.000000", "a.TakeObject:a"}));
    rt.advance(0.15);
    EXPECT_TRUE(only(ev, "a.Ping").empty());
    rt.advance(0.05);  // 0.3 s: 18 frames
    EXPECT_EQ(only(ev, "a.Ping").size(), 1u);
    EXPECT_TRUE(p.callMethod("Ping"));
    EXPECT_FALSE(p.callMethod("Nope"));
}

TEST(Methods, AZeroDelayCallRunsOnTheNextFrameAndPendingCallsDieWithTheirComponent) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    World& w = rt.world();
    Object& a = w.createObject("a");
    auto& p = a.addComponent<Probe>(&ev, "a");
    bool once = false;
    p.onUpdate = [&] {
        if (once) return;
        once = true;
        p.invoke("Ping", 0);
    };
    rt.step();
    EXPECT_TRUE(only(ev, "a.Ping").empty());  // scheduled during this frame: not before the next
    rt.step();
    EXPECT_EQ(only(ev, "a.Ping").size(), 1u);
    p.invoke("Ping", 0.5);
    w.destroy(&a);
    rt.advance(1);
    EXPECT_EQ(only(ev, "a.Ping").size(), 1u);
    EXPECT_EQ(w.pendingCallCount(), 0u);
}

TEST(Cover, UnderACoverTheGamesClockStandsAndTheSoundHoldsUntilTheLastCoverGoes) {
    // A full-screen ad over the game: a delayed call due in 0.3 s must wait for the cover to go, whatever
    // time scale the game has set; the unscaled clock runs on for the ad; the output hears one pause.
    std::vector<std::string> ev;
    HeadlessRuntime rt;
    World& w = rt.world();
    auto& p = w.createObject("a").addComponent<Probe>(&ev, "a");
    rt.step();
    ev.clear();
    w.setTimeScale(2);
    p.invoke("Ping", 0.3);
    w.cover(true);
    w.cover(true);  // two ads at once
    const double scaled = w.time().time, unscaled = w.time().unscaledTime;
    rt.advance(2);
    EXPECT_TRUE(only(ev, "a.Ping").empty());
    EXPECT_EQ(w.time().time, scaled);
    EXPECT_EQ(w.time().delta, 0.0f);
    EXPECT_NEAR(w.time().unscaledTime, unscaled + 2, 1e-9);
    EXPECT_TRUE(w.recordedAudio().paused);
    w.cover(false);
    rt.advance(1);
    EXPECT_TRUE(only(ev, "a.Ping").empty()) << "one cover is still on";
    EXPECT_TRUE(w.recordedAudio().paused);
    w.cover(false);
    EXPECT_FALSE(w.recordedAudio().paused);
    EXPECT_EQ(w.recordedAudio().pauses, 1);
    rt.advance(0.15);  // 0.3 s of game time at scale 2
    EXPECT_EQ(only(ev, "a.Ping").size(), 1u);
    w.cover(false);  // one too many changes nothing
    EXPECT_FALSE(w.covered());
}

TEST(Methods, CancelInvokeAndIsInvoking) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    Object& a = rt.world().createObject("a");
    auto& p = a.addComponent<Probe>(&ev, "a");
    p.invoke("Ping", 0.1);
    EXPECT_TRUE(p.isInvoking("Ping"));
    p.cancelInvoke("Ping");
    EXPECT_FALSE(p.isInvoking("Ping"));
    rt.advance(0.5);
    EXPECT_TRUE(only(ev, "a.Ping").empty());
}

TEST(TimeScale, ZeroStopsTimedWaitsAndDelayedCalls) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    Object& a = rt.world().createObject("a");
    auto& p = a.addComponent<Probe>(&ev, "a");
    p.invoke("Ping", 0.1);
    rt.world().setTimeScale(0);
    rt.advance(1);
    EXPECT_TRUE(only(ev, "a.Ping").empty());
    EXPECT_EQ(rt.world().time().delta, 0.0f);
    EXPECT_GT(rt.world().time().unscaledDelta, 0.0f);
    rt.world().setTimeScale(1);
    rt.advance(0.1);
    EXPECT_EQ(only(ev, "a.Ping").size(), 1u);
}

namespace {
struct SceneFixture {
    std::vector<std::string> ev;  // outlives the runtime
    HeadlessRuntime rt;
    SceneFixture() {
        World& w = rt.world();
        w.registerScene("first", [this](World& world) {
            Object& o = world.createObject("inFirst");
            o.addComponent<Probe>(&ev, "first");
            Object& keeper = world.createObject("keeper");
            keeper.keepAcrossLoads();
            keeper.addComponent<Probe>(&ev, "keeper");
        });
        w.registerScene("second", [this](World& world) {
            Object& o = world.createObject("inSecond");
            o.addComponent<Probe>(&ev, "second");
        });
    }
};
}  // namespace

TEST(Scenes, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsKeptObjects) {
    SceneFixture f;
    World& w = f.rt.world();
    EXPECT_EQ(w.sceneIndex("second"), 1);
    w.loadSceneNow(0);
    EXPECT_EQ(w.activeScene(), "first");
    f.rt.step();
    w.loadScene("second");
    EXPECT_NE(w.find("inFirst"), nullptr);  // not before the end of the frame
    f.rt.step();
    EXPECT_EQ(w.activeScene(), "second");
    EXPECT_EQ(w.find("inFirst"), nullptr);
    EXPECT_NE(w.find("inSecond"), nullptr);
    EXPECT_NE(w.find("keeper"), nullptr);
    EXPECT_EQ(only(f.ev, "first.destroy").size(), 1u);
    EXPECT_TRUE(only(f.ev, "keeper.destroy").empty());
    // The new scene's objects start on the frame after the load.
    EXPECT_TRUE(only(f.ev, "second.start").empty());
    f.rt.step();
    EXPECT_EQ(only(f.ev, "second.start").size(), 1u);
    w.loadScene(0);  // by build position
    f.rt.step();
    EXPECT_EQ(w.activeScene(), "first");
    w.loadScene("missing");
    EXPECT_TRUE(w.log().contains("no scene named \"missing\""));
}

namespace {
// Asks for a scene load "now" from inside a frame: from its update (while the phases walk the lists) or
// from its onDestroy (while the end phase runs the destructions).
struct LoadsSceneNow : engine::Component {
    ENGINE_COMPONENT(LoadsSceneNow)
public:
    static void bindMethods(engine::MethodTable&) {}
    bool fromUpdate = true;
    std::string* sceneRightAfter = nullptr;  // outlives the component, which goes with the old scene
    void update() override {
        if (fromUpdate) load();
    }
    void onDestroy() override {
        if (!fromUpdate) load();
    }
    void load() {
        world().loadSceneNow(1);
        if (sceneRightAfter) *sceneRightAfter = world().activeScene();
    }
};
}  // namespace

TEST(Scenes, LoadingASceneNowFromInsideAFrameIsAnErrorAndWaitsForTheEndOfTheFrame) {
    // The Release behaviour, watched in any build with the assertion switched off.
    for (const bool fromUpdate : {true, false}) {
        SCOPED_TRACE(fromUpdate ? "from an update" : "from an onDestroy at the end of the frame");
        std::string sceneRightAfter;
        SceneFixture f;
        World& w = f.rt.world();
        w.setGuardAsserts(false);
        w.loadSceneNow(0);
        Object& o = w.createObject("loader");
        auto& loader = o.addComponent<LoadsSceneNow>();
        loader.fromUpdate = fromUpdate;
        loader.sceneRightAfter = &sceneRightAfter;
        f.rt.step();  // its first update
        if (!fromUpdate) {
            w.destroy(&o);
            f.rt.step();
        }
        EXPECT_EQ(sceneRightAfter, "first");  // not replaced under the caller
        EXPECT_EQ(w.activeScene(), "second");  // but at the end of that frame
        EXPECT_EQ(w.find("inFirst"), nullptr);
        EXPECT_TRUE(w.log().contains("error: loading a scene now asked for while the frame walks the object lists"));
        EXPECT_EQ(w.log().errorCount(), 1);
    }
}

TEST(Scenes, LoadingASceneNowOutsideAFrameIsNoError) {
    SceneFixture f;
    World& w = f.rt.world();
    w.loadSceneNow(0);
    f.rt.step();
    w.loadSceneNow(1);
    EXPECT_EQ(w.activeScene(), "second");
    EXPECT_EQ(w.log().errorCount(), 0);
}

#ifndef NDEBUG
TEST(ScenesDeathTest, LoadingASceneNowFromInsideAFrameStopsADebugBuild) {
    SceneFixture f;
    World& w = f.rt.world();
    w.loadSceneNow(0);
    w.createObject("loader").addComponent<LoadsSceneNow>();
    EXPECT_DEATH(f.rt.step(), "walks the object lists");
}
#endif

TEST(Scenes, FindComponentPrefersActiveObjects) {
    HeadlessRuntime rt;
    World& w = rt.world();
    Object& off = w.createObject("off");
    off.setActive(false);
    auto& p1 = off.addComponent<Probe>(nullptr, "1");
    EXPECT_EQ(w.findComponent<Probe>(), &p1);
    Object& on = w.createObject("on");
    auto& p2 = on.addComponent<Probe>(nullptr, "2");
    EXPECT_EQ(w.findComponent<Probe>(), &p2);
    EXPECT_EQ(w.find("off"), nullptr);
    EXPECT_EQ(w.findIncludingInactive("off"), &off);
}

TEST(AppEvents, PauseResumeAndQuitReachActiveComponentsAndQuitEndsTheRun) {
    std::vector<std::string> ev;  // outlives the runtime, which still reports to it when torn down
    HeadlessRuntime rt;
    Object& a = rt.world().createObject("a");
    a.addComponent<Probe>(&ev, "a");
    Object& b = rt.world().createObject("b");
    b.addComponent<Probe>(&ev, "b");
    b.setActive(false);
    ev.clear();
    rt.pause();
    rt.resume();
    rt.world().quitApplication();
    EXPECT_EQ(ev, (std::vector<std::string>{"a.pause", "a.resume", "a.quit"}));
    EXPECT_TRUE(rt.world().quitRequested());
    const uint64_t frame = rt.world().time().frame;
    rt.frames(5);  // the run has ended: no more frames
    EXPECT_EQ(rt.world().time().frame, frame);
}
