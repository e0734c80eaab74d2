// Overlap areas: stay every step while overlapping, exit when apart, switched off or destroyed; areas of one
// body never report each other; static areas do not report each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "backend/headless/headless_runtime.h"
#include "engine/collider.h"
#include "engine/probe.h"
#include "engine/widgets.h"

using engine::BoxArea;
using engine::CircleArea;
using engine::HeadlessRuntime;
using engine::Object;
using enginetest::Probe;

namespace {

std::vector<std::string> only(const std::vector<std::string>& ev, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : ev)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

struct Board {
    std::vector<std::string> ev;
    HeadlessRuntime rt;
    Object& cell(const std::string& name, float x) {
        Object& o = rt.world().createObject(name);
        o.setLocalPosition({x, 0, 0});
        o.addComponent<BoxArea>(1.0f, 1.0f);
        o.addComponent<Probe>(&ev, name);
        return o;
    }
    Object& die(const std::string& name, float x, int body) {
        Object& o = rt.world().createObject(name);
        o.setLocalPosition({x, 0, 0});
        o.addComponent<BoxArea>(0.5f, 0.5f).body = body;
        o.addComponent<Probe>(&ev, name);
        return o;
    }
};

}  // namespace

TEST(Overlap, StayEveryStepThenExitWhenMovedApart) {
    Board b;
    b.cell("cell", 0);
    Object& d = b.die("die", 0.2f, 1);
    b.rt.frames(3);
    EXPECT_EQ(only(b.ev, "die.stay").size(), 3u);
    EXPECT_EQ(only(b.ev, "cell.stay").size(), 3u);
    d.setPosition({5, 0, 0});
    b.rt.step();
    EXPECT_EQ(only(b.ev, "die.exit"), (std::vector<std::string>{"die.exit:cell"}));
    EXPECT_EQ(only(b.ev, "cell.exit"), (std::vector<std::string>{"cell.exit:die"}));
    b.rt.frames(2);
    EXPECT_EQ(only(b.ev, "die.stay").size(), 3u);
    EXPECT_EQ(only(b.ev, "die.exit").size(), 1u);
}

TEST(Overlap, SwitchingAnAreaOffEndsTheOverlapAndOnStartsItAgain) {
    Board b;
    b.cell("cell", 0);
    Object& d = b.die("die", 0, 1);
    b.rt.step();
    d.getComponent<BoxArea>()->setEnabled(false);
    b.rt.step();
    EXPECT_EQ(only(b.ev, "die.exit").size(), 1u);
    const size_t stays = only(b.ev, "die.stay").size();
    b.rt.step();
    EXPECT_EQ(only(b.ev, "die.stay").size(), stays);
    d.getComponent<BoxArea>()->setEnabled(true);
    b.rt.step();
    EXPECT_EQ(only(b.ev, "die.stay").size(), stays + 1);
}

TEST(Overlap, AreasOfOneBodyAndStaticAreasNeverReportEachOther) {
    Board b;
    b.die("left", 0, 7);
    b.die("right", 0.1f, 7);  // overlapping, but one body
    b.cell("c1", 3);
    b.cell("c2", 3.2f);  // overlapping, but both static
    b.rt.frames(2);
    EXPECT_TRUE(b.ev.empty() || only(b.ev, "left.stay").empty());
    EXPECT_TRUE(only(b.ev, "c1.stay").empty());
    EXPECT_TRUE(only(b.ev, "c2.stay").empty());
}

TEST(Overlap, DestroyingAnAreaOrItsObjectReportsTheExitToTheOtherSide) {
    Board b;
    Object& c = b.cell("cell", 0);
    Object& d = b.die("die", 0, 1);
    b.rt.step();
    b.rt.world().destroy(d.getComponent<BoxArea>());
    b.rt.step();
    b.rt.step();
    EXPECT_EQ(only(b.ev, "cell.exit"), (std::vector<std::string>{"cell.exit:die"}));
    Object& d2 = b.die("die2", 0, 2);
    b.rt.step();
    b.rt.world().destroy(&c);
    b.rt.step();
    b.rt.step();
    // Reported in the step after the destroy call, while the cell still resolves (it goes at that frame's end).
    EXPECT_EQ(only(b.ev, "die2.exit"), (std::vector<std::string>{"die2.exit:cell"}));
    (void)d2;
}

TEST(Overlap, TouchingEdgesOfBoxesDoNotOverlapAndCirclesMeetBoxes) {
    Board b;
    b.cell("a", 0);
    b.cell("b", 1.0f);  // edge to edge with a
    Object& probe = b.rt.world().createObject("ring");
    probe.setLocalPosition({0.5f, 0.9f, 0});
    probe.addComponent<CircleArea>(0.3f).body = 3;
    probe.addComponent<Probe>(&b.ev, "ring");
    b.rt.step();
    // The circle's centre is 0.4 above both boxes' top edge (y = 0.5): out of reach of radius 0.3.
    EXPECT_TRUE(only(b.ev, "ring.stay").empty());
    probe.setLocalPosition({0.5f, 0.7f, 0});
    b.rt.step();
    EXPECT_EQ(only(b.ev, "ring.stay"), (std::vector<std::string>{"ring.stay:a", "ring.stay:b"}));
}

TEST(Touch, DownGoesToTheTopmostAreaAndUpToTheSameObjectWherever) {
    std::vector<std::string> ev;
    HeadlessRuntime rt;
    auto make = [&](const std::string& name, float z) -> Object& {
        Object& o = rt.world().createObject(name);
        o.setLocalPosition({0, 0, z});
        o.addComponent<CircleArea>(1.0f);
        o.addComponent<Probe>(&ev, name);
        return o;
    };
    make("back", 0);
    make("front", -1);  // nearer the camera
    rt.touchDown({0.2f, 0, 0});
    rt.step();
    rt.touchMove({4, 4, 0});
    rt.touchUp({4, 4, 0});
    rt.step();
    EXPECT_EQ(only(ev, "front."), (std::vector<std::string>{"front.awake", "front.enable", "front.start",
                                                           "front.down", "front.update", "front.up",
                                                           "front.update"}));
    EXPECT_TRUE(only(ev, "back.down").empty());
    EXPECT_EQ(rt.world().pointer().x, 4);
    rt.tap({9, 9, 0});  // nothing there
    EXPECT_EQ(only(ev, "front.down").size(), 1u);
}

TEST(Touch, ButtonsTakeTheTouchBeforeAreasAndTheBackKeyLastsOneFrame) {
    std::vector<std::string> ev;
    HeadlessRuntime rt;
    Object& area = rt.world().createObject("area");
    area.addComponent<CircleArea>(1.0f);
    area.addComponent<Probe>(&ev, "area");
    Object& btn = rt.world().createObject("button");
    auto& target = btn.addComponent<Probe>(&ev, "btn");
    auto& button = btn.addComponent<engine::Button>();
    button.size = {1, 1};
    button.bind(target, "TakeInt", 3);
    rt.tap({0, 0, 0});
    EXPECT_EQ(only(ev, "btn.TakeInt"), (std::vector<std::string>{"btn.TakeInt:3"}));
    EXPECT_TRUE(only(ev, "area.down").empty());
    rt.back();
    rt.step();
    EXPECT_TRUE(rt.world().backPressed());
    rt.step();
    EXPECT_FALSE(rt.world().backPressed());
}

TEST(Overlap, ATouchOnlyAreaIsNeitherTestedNorReportedButStillTakesTouches) {
    Board b;
    b.cell("cell", 0);
    Object& grab = b.rt.world().createObject("grab");
    auto& area = grab.addComponent<CircleArea>(1.0f);
    area.body = 4;
    area.detectsOverlaps = false;
    grab.addComponent<Probe>(&b.ev, "grab");
    b.rt.tap({0.1f, 0, 0});
    EXPECT_TRUE(only(b.ev, "grab.stay").empty());
    EXPECT_TRUE(only(b.ev, "cell.stay").empty());
    EXPECT_EQ(only(b.ev, "grab.down").size(), 1u);
}

namespace {

/// What every pair of areas would report, found the plain way: each pair tested, in registration order.
/// Exits of the pairs that ended (in the order they began), then a stay for each pair overlapping now.
struct AllPairsOracle {
    std::vector<std::pair<std::string, std::string>> began;  // the overlapping pairs, in beginning order

    std::vector<std::string> step(const std::vector<engine::Collider*>& areas) {
        std::vector<std::pair<std::string, std::string>> now;
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                const engine::Collider& a = *areas[i];
                const engine::Collider& b = *areas[j];
                if (!a.detectsOverlaps || !b.detectsOverlaps || !a.isActiveAndEnabled() || !b.isActiveAndEnabled())
                    continue;
                if (a.body != b.body && a.overlaps(b)) now.emplace_back(a.gameObject().name(), b.gameObject().name());
            }
        auto in = [](const auto& list, const auto& p) { return std::find(list.begin(), list.end(), p) != list.end(); };
        std::vector<std::string> ev;
        std::vector<std::pair<std::string, std::string>> kept;
        for (const auto& p : began) {
            if (in(now, p)) {
                kept.push_back(p);
                continue;
            }
            ev.push_back(p.first + ".exit:" + p.second);
            ev.push_back(p.second + ".exit:" + p.first);
        }
        for (const auto& p : now)
            if (!in(began, p)) kept.push_back(p);
        for (const auto& p : now) {
            ev.push_back(p.first + ".stay:" + p.second);
            ev.push_back(p.second + ".stay:" + p.first);
        }
        began = kept;
        return ev;
    }
};

}  // namespace

// A crowd of boxes and circles of several bodies, static and moving, wandering (and jumping, switching off,
// turning a quarter) over many steps: the step reports exactly the pairs, and in exactly the order, that
// testing every pair would give.
TEST(Overlap, ACrowdReportsTheSamePairsInTheSameOrderAsTestingEveryPair) {
    std::vector<std::string> ev;
    HeadlessRuntime rt;
    engine::World& w = rt.world();
    std::mt19937 rng(15);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Object*> crowd;
    for (int i = 0; i < 60; ++i) {
        std::string name = "a";  // appended, not "a" + ...: GCC 12 at -O3 warns (-Wrestrict) on that
        name += std::to_string(i);
        Object& o = w.createObject(name);
        o.setLocalPosition({uniform(-4, 4), uniform(-4, 4), 0});
        engine::Collider* c = nullptr;
        if (i % 3 == 0) c = &o.addComponent<CircleArea>(uniform(0.1f, 0.8f));
        else c = &o.addComponent<BoxArea>(uniform(0.2f, 1.5f), uniform(0.2f, 1.5f));
        c->body = i % 2 == 0 ? 0 : 1 + i % 5;  // half static, the rest on five bodies
        o.addComponent<Probe>(&ev, o.name());
        crowd.push_back(&o);
    }
    // A small box brushing a static cell's edge far from the origin, a few roundings either side of touching.
    Object& edgeCell = w.createObject("a_edge_cell");
    edgeCell.setLocalPosition({1000.1f, 0, 0});
    edgeCell.addComponent<BoxArea>(1.0f, 1.0f);
    edgeCell.addComponent<Probe>(&ev, edgeCell.name());
    Object& edgeDie = w.createObject("a_edge_die");
    edgeDie.addComponent<BoxArea>(0.3f, 0.3f).body = 9;
    edgeDie.addComponent<Probe>(&ev, edgeDie.name());
    AllPairsOracle oracle;
    std::vector<std::string> expected;
    for (int frame = 0; frame < 120; ++frame) {
        float x = 1000.1f + 0.5f + 0.15f;
        for (int k = frame % 9 - 4; k < 0; ++k) x = std::nextafter(x, 0.0f);
        for (int k = frame % 9 - 4; k > 0; --k) x = std::nextafter(x, 2000.0f);
        edgeDie.setLocalPosition({x, 0, 0});
        for (size_t i = 0; i < crowd.size(); ++i) {
            Object& o = *crowd[i];
            const engine::Vec3 p = o.localPosition();
            const int what = std::uniform_int_distribution<int>(0, 19)(rng);
            if (what == 0) o.setLocalPosition({uniform(-4, 4), uniform(-4, 4), 0});  // a jump
            else if (what == 1) o.setLocalEuler({0, 0, o.localEuler().z + 90});
            else if (what == 2 && i % 7 == 0) {
                auto* c = o.getComponent<engine::Collider>();
                c->setEnabled(!c->enabled());
            } else if (i % 2 == 1) o.setLocalPosition({p.x + uniform(-0.3f, 0.3f), p.y + uniform(-0.3f, 0.3f), 0});
        }
        ev.clear();
        // The areas as the step will see them: nothing in this scene starts or stops during the frame.
        expected = oracle.step(w.colliders());
        rt.step();
        std::vector<std::string> reported;
        for (const auto& e : ev)
            if (e.find(".stay:") != std::string::npos || e.find(".exit:") != std::string::npos) reported.push_back(e);
        ASSERT_EQ(reported, expected) << "frame " << frame;
    }
    EXPECT_FALSE(expected.empty());
}
