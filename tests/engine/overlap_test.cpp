// Overlap areas: stay every step while overlapping, exit when apart, switched off or destroyed; areas of one
// body never report each other; static areas do not report each other.
#include <gtest/gtest.h>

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
