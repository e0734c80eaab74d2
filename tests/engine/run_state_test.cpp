// Per-run state: one of each type per world, made on first use, gone with its world after the world's
// objects; and the long-lived service that keeps its first instance, per world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/headless/headless_runtime.h"
#include "engine/object.h"
#include "engine/run_state.h"

using engine::HeadlessRuntime;
using engine::Object;
using engine::World;

namespace {

struct Flags {
    bool on = false;
    int mode = 1;
};
struct Count {
    int n;  // no initialiser: per-run values are value-initialised all the same
};

TEST(RunState, OneValueOfEachTypeMadeOnFirstUseAndKeptAcrossSceneLoads) {
    HeadlessRuntime rt;
    World& w = rt.world();
    w.registerScene("A", [](World& w) { w.createObject("a"); });
    Flags& flags = w.run().get<Flags>();
    EXPECT_FALSE(flags.on);
    EXPECT_EQ(flags.mode, 1);
    EXPECT_EQ(w.run().get<Count>().n, 0);
    flags.on = true;
    w.run().get<Count>().n = 7;
    w.loadSceneNow(0);
    w.loadScene("A");
    rt.frames(2);
    EXPECT_EQ(&w.run().get<Flags>(), &flags);
    EXPECT_TRUE(w.run().get<Flags>().on);
    EXPECT_EQ(w.run().get<Count>().n, 7);
}

TEST(RunState, WorldsSideBySideAndOneAfterTheOtherShareNothing) {
    HeadlessRuntime first;
    first.world().run().get<Flags>() = {true, 3};
    {
        HeadlessRuntime beside;
        EXPECT_FALSE(beside.world().run().get<Flags>().on);
        EXPECT_EQ(beside.world().run().get<Flags>().mode, 1);
        beside.world().run().get<Flags>().mode = 2;
    }
    EXPECT_EQ(first.world().run().get<Flags>().mode, 3);
    HeadlessRuntime after;
    EXPECT_FALSE(after.world().run().get<Flags>().on);
    EXPECT_EQ(after.world().run().get<Flags>().mode, 1);
}

// Writes to the run state when it is switched off and when it goes, as a dialog marker does.
std::vector<std::string>* journal = nullptr;
struct Journal {
    std::string last;
    ~Journal() { journal->push_back("run state gone, last entry: " + last); }
};
struct Marker {
    ~Marker() { journal->push_back("marker gone"); }
};
struct Writer : engine::Component {
    ENGINE_COMPONENT(Writer)
public:
    static void bindMethods(engine::MethodTable&) {}
    void onDisable() override { world().run().get<Journal>().last = "off"; }
    void onDestroy() override {
        world().run().get<Journal>().last += ", destroyed";
        journal->push_back("component gone");
    }
};

TEST(RunState, GoesAfterEveryObjectOfItsWorldInReverseOrderOfCreation) {
    std::vector<std::string> seen;
    journal = &seen;
    {
        HeadlessRuntime rt;
        World& w = rt.world();
        w.run().get<Journal>();
        w.run().get<Marker>();
        Object& kept = w.createObject("writer");  // even a kept object goes before the run state
        kept.keepAcrossLoads();
        kept.addComponent<Writer>();
    }
    journal = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"component gone", "marker gone",
                                              "run state gone, last entry: off, destroyed"}));
}

// A long-lived service as the game's kept music player and the advertising facade are written.
struct Service : engine::Component {
    ENGINE_COMPONENT(Service)
public:
    struct PerRun {
        engine::Handle<Service> live;
    };
    static void bindMethods(engine::MethodTable&) {}
    bool kept = false;
    void awake() override { kept = engine::keepFirst(world().run().get<PerRun>().live, *this); }
};

Service& makeService(World& w) { return w.createObject("Service").addComponent<Service>(); }
engine::Handle<Service>& live(World& w) { return w.run().get<Service::PerRun>().live; }

TEST(KeepFirst, TheFirstInstanceIsKeptAcrossLoadsAndALaterCopyDestroysItself) {
    HeadlessRuntime rt;
    World& w = rt.world();
    w.registerScene("A", [](World& w) { makeService(w); });
    w.loadSceneNow(0);
    Service* first = w.findComponent<Service>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->kept);
    EXPECT_TRUE(live(w).get() == first);
    EXPECT_TRUE(first->gameObject().kept());

    w.loadScene("A");  // the scene brings its own copy
    rt.frames(2);
    EXPECT_TRUE(live(w).get() == first);
    int services = 0;
    for (auto* o : w.objects())
        if (o->name() == "Service" && !o->destroying()) ++services;
    EXPECT_EQ(services, 1);

    // Once the kept one is gone, the next instance takes over.
    w.destroy(&first->gameObject());
    rt.step();
    EXPECT_FALSE(live(w));
    Service& next = makeService(w);
    EXPECT_TRUE(next.kept);
    EXPECT_TRUE(live(w).get() == &next);
}

TEST(KeepFirst, EachWorldKeepsItsOwnInstance) {
    HeadlessRuntime a, b;
    Service& inA = makeService(a.world());
    Service& inB = makeService(b.world());
    EXPECT_TRUE(inA.kept);
    EXPECT_TRUE(inB.kept) << "a live service of another world is not this world's";
    EXPECT_TRUE(live(a.world()).get() == &inA);
    EXPECT_TRUE(live(b.world()).get() == &inB);
    b.step();
    EXPECT_FALSE(inB.destroying());
}

}  // namespace
