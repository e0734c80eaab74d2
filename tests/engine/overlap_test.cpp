// Overlap areas: stay every step while overlapping, exit when apart, switched off or destroyed; areas of one
// body never report each other; static areas do not report each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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

/// An area's bounds worked out afresh from its object's transform, never the ones the area keeps.
engine::Collider::Bounds freshBounds(const engine::Collider& c) {
    engine::Collider::Bounds b;
    c.worldBounds(b.centre, b.halfW, b.halfH);
    b.circle = c.isCircle();
    return b;
}

/// What every pair of areas would report, found the plain way: each pair tested on fresh bounds, in
/// registration order. Exits of the pairs that ended (in the order they began), then a stay for each pair
/// overlapping now; `hears` says which objects take notifications (not destroyed, active).
struct AllPairsOracle {
    std::vector<std::pair<std::string, std::string>> began;  // the overlapping pairs, in beginning order
    std::function<bool(const std::string&)> hears = [](const std::string&) { return true; };

    std::vector<std::string> step(const std::vector<engine::Collider*>& areas) {
        std::vector<std::pair<std::string, std::string>> now;
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                const engine::Collider& a = *areas[i];
                const engine::Collider& b = *areas[j];
                if (!a.detectsOverlaps || !b.detectsOverlaps || !a.isActiveAndEnabled() || !b.isActiveAndEnabled())
                    continue;
                if (a.body != b.body && engine::Collider::overlap(freshBounds(a), freshBounds(b)))
                    now.emplace_back(a.gameObject().name(), b.gameObject().name());
            }
        auto in = [](const auto& list, const auto& p) { return std::find(list.begin(), list.end(), p) != list.end(); };
        std::vector<std::string> ev;
        auto tell = [&](const std::string& to, const char* what, const std::string& other) {
            if (hears(to)) ev.push_back(to + what + other);
        };
        std::vector<std::pair<std::string, std::string>> kept;
        for (const auto& p : began) {
            if (in(now, p)) {
                kept.push_back(p);
                continue;
            }
            tell(p.first, ".exit:", p.second);
            tell(p.second, ".exit:", p.first);
        }
        for (const auto& p : now)
            if (!in(began, p)) kept.push_back(p);
        for (const auto& p : now) {
            tell(p.first, ".stay:", p.second);
            tell(p.second, ".stay:", p.first);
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

namespace {

std::string named(const char* prefix, int i) {
    std::string name = prefix;  // appended, not prefix + ...: GCC 12 at -O3 warns (-Wrestrict) on that
    name += std::to_string(i);
    return name;
}

bool sameBounds(const engine::Collider::Bounds& a, const engine::Collider::Bounds& b) {
    return a.centre == b.centre && a.halfW == b.halfW && a.halfH == b.halfH && a.circle == b.circle;
}

}  // namespace

// Areas on children and grandchildren of objects that move, turn, scale and switch off, with offsets and
// oblong boxes; areas re-parented, resized, turned on their own, replaced by a twin made in the same place
// and registered at the same position among the live areas; and steps in which nothing moves at all.
// Whatever the areas keep and the step carries over from the last, the notifications are the ones testing
// every pair on fresh bounds gives, in the same order.
class OverlapLayouts : public ::testing::TestWithParam<unsigned> {};

TEST_P(OverlapLayouts, NestedMovingAreasReportWhatEveryPairOnFreshBoundsGives) {
    std::vector<std::string> ev;
    HeadlessRuntime rt;
    engine::World& w = rt.world();
    std::mt19937 rng(GetParam());
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    std::vector<Object*> holders;  // arealess roots that carry areas about
    for (int i = 0; i < 6; ++i) {
        Object& h = w.createObject(named("h", i));
        h.setLocalPosition({uniform(-3, 3), uniform(-3, 3), 0});
        holders.push_back(&h);
    }
    std::vector<Object*> areas;  // one area each, in registration order
    int made = 0;
    auto addArea = [&](Object* parent, int kind) -> Object& {
        Object& o = w.createObject(named("a", made++), parent);
        o.setLocalPosition({uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f), 0});
        engine::Collider* c = nullptr;
        if (kind == 0) {
            c = &o.addComponent<CircleArea>(uniform(0.1f, 0.6f));
        } else if (kind == 1) {
            c = &o.addComponent<BoxArea>(uniform(0.2f, 1.2f), uniform(0.2f, 1.2f));
        } else {
            const float side = uniform(0.2f, 1.2f);
            c = &o.addComponent<BoxArea>(side, side);
        }
        if (pick(3) == 0) c->offset = {uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f), 0};
        c->body = pick(3) == 0 ? 0 : int(1 + pick(4));
        o.addComponent<Probe>(&ev, o.name());
        areas.push_back(&o);
        return o;
    };
    for (int i = 0; i < 40; ++i) {
        const size_t where = pick(4);
        Object* parent = nullptr;
        if (where == 1 || where == 2)
            parent = holders[pick(holders.size())];
        else if (where == 3 && !areas.empty())
            parent = areas[pick(areas.size())];  // a grandchild under an area
        addArea(parent, i % 3);                  // a circle, an oblong box, a square
    }
    AllPairsOracle oracle;
    oracle.hears = [&w](const std::string& name) {
        const Object* o = w.findIncludingInactive(name);  // none once destroyed
        return o && o->activeInHierarchy();
    };
    size_t stays = 0, exits = 0;
    for (int frame = 0; frame < 160; ++frame) {
        const int phase = frame % 8;
        if (phase != 3 && phase != 5 && phase != 7) {  // in the other steps nothing moves
            for (Object* h : holders) {
                switch (pick(12)) {
                    case 0:
                        h->setLocalPosition(h->localPosition() +
                                            engine::Vec3{uniform(-0.4f, 0.4f), uniform(-0.4f, 0.4f)});
                        break;
                    case 1: h->rotateZ(pick(2) ? 90.0f : uniform(-40, 40)); break;
                    case 2: h->setLocalScale({uniform(0.5f, 1.5f), uniform(0.5f, 1.5f), 1}); break;
                    case 3: h->setActive(!h->activeSelf()); break;
                    default: break;
                }
            }
            for (Object* a : areas) {
                auto* c = a->getComponent<engine::Collider>();
                switch (pick(30)) {
                    case 0:
                        a->setLocalPosition(a->localPosition() +
                                            engine::Vec3{uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f)});
                        break;
                    case 1: a->setPosition({uniform(-4, 4), uniform(-4, 4), 0}); break;
                    case 2: a->rotateZ(90); break;
                    case 3: a->setEuler({0, 0, uniform(0, 360)}); break;
                    case 4: a->setParent(pick(3) == 0 ? nullptr : holders[pick(holders.size())], pick(2) == 0); break;
                    case 5:
                        if (auto* box = a->getComponent<BoxArea>())
                            box->width = uniform(0.2f, 1.2f);
                        else
                            a->getComponent<CircleArea>()->radius = uniform(0.1f, 0.6f);
                        break;
                    case 6: c->offset = {uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f), 0}; break;
                    case 7: a->setLocalScale({uniform(0.5f, 1.5f), uniform(0.5f, 1.5f), 1}); break;
                    default: break;
                }
            }
        } else if (phase == 5) {
            // Only this: the newest area (never a parent: areas are only re-parented to holders) gives way to
            // a twin with another name, in the same place, of the same size and body, so only its identity
            // tells this step's areas from the last step's.
            Object& old = *areas.back();
            areas.pop_back();
            const auto* oldBox = old.getComponent<BoxArea>();
            Object& twin = addArea(old.parent(), oldBox ? 1 : 0);
            twin.setLocalPosition(old.localPosition());
            twin.setLocalEuler(old.localEuler());
            twin.setLocalScale(old.localScale());
            auto* was = old.getComponent<engine::Collider>();
            auto* is = twin.getComponent<engine::Collider>();
            is->offset = was->offset;
            is->body = was->body;
            if (oldBox) {
                twin.getComponent<BoxArea>()->width = oldBox->width;
                twin.getComponent<BoxArea>()->height = oldBox->height;
            } else {
                twin.getComponent<CircleArea>()->radius = old.getComponent<CircleArea>()->radius;
            }
            w.destroy(&old);
        }
        ev.clear();
        const std::vector<std::string> expected = oracle.step(w.colliders());
        rt.step();
        std::vector<std::string> reported;
        for (const auto& e : ev) {
            const bool stay = e.find(".stay:") != std::string::npos, exit = e.find(".exit:") != std::string::npos;
            if (stay || exit) reported.push_back(e);
            stays += stay;
            exits += exit;
        }
        ASSERT_EQ(reported, expected) << "seed " << GetParam() << ", frame " << frame;
    }
    EXPECT_GT(stays, 0u);
    EXPECT_GT(exits, 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OverlapLayouts, ::testing::Values(1u, 2u, 3u, 7u, 42u, 1234u));

// An area's bounds follow every change that can move or resize it: of its own object, of an ancestor at any
// height, of its own offset and size. (What it keeps must never outlive what it was made from.)
TEST(AreaBounds, FollowEveryChangeOfTheirObjectTheirAncestorsAndTheirOwnFields) {
    enum class Kind { Oblong, Square, Circle };
    struct Case {
        const char* what;
        Kind kind;
        std::function<void(Object& grand, Object& parent, Object& self, engine::Collider& area)> change;
    };
    const std::vector<Case> cases = {
        {"grandparent moved", Kind::Oblong,
         [](Object& g, Object&, Object&, engine::Collider&) {
             g.setLocalPosition({4, -1, 0});
         }},
        {"grandparent scaled", Kind::Circle,
         [](Object& g, Object&, Object&, engine::Collider&) {
             g.setLocalScale({2, 2, 1});
         }},
        {"grandparent turned", Kind::Oblong, [](Object& g, Object&, Object&, engine::Collider&) { g.rotateZ(90); }},
        {"parent turned", Kind::Square,
         [](Object&, Object& p, Object&, engine::Collider&) {
             p.setLocalEuler({0, 0, 30});
         }},
        {"parent turned (circle)", Kind::Circle,
         [](Object&, Object& p, Object&, engine::Collider&) {
             p.setEuler({0, 0, 45});
         }},
        {"parent placed", Kind::Square,
         [](Object&, Object& p, Object&, engine::Collider&) {
             p.setPosition({-2, 3, 0});
         }},
        {"parent scaled", Kind::Oblong,
         [](Object&, Object& p, Object&, engine::Collider&) {
             p.setLocalScale({0.5f, 3, 1});
         }},
        {"re-parented", Kind::Oblong, [](Object& g, Object&, Object& s, engine::Collider&) { s.setParent(&g); }},
        {"made a root", Kind::Circle, [](Object&, Object&, Object& s, engine::Collider&) { s.setParent(nullptr); }},
        {"own quarter turn", Kind::Oblong, [](Object&, Object&, Object& s, engine::Collider&) { s.rotateZ(90); }},
        {"own turn, off its centre", Kind::Circle,
         [](Object&, Object&, Object& s, engine::Collider& a) {
             a.offset = {0.4f, 0, 0};
             (void)s.getComponent<CircleArea>()->bounds();  // kept with the offset, then turned
             s.rotateZ(90);
         }},
        {"own scale", Kind::Square,
         [](Object&, Object&, Object& s, engine::Collider&) {
             s.setLocalScale({1.5f, 1.5f, 1});
         }},
        {"offset", Kind::Square,
         [](Object&, Object&, Object&, engine::Collider& a) {
             a.offset = {0.2f, -0.1f, 0};
         }},
        {"width", Kind::Oblong,
         [](Object&, Object&, Object& s, engine::Collider&) { s.getComponent<BoxArea>()->width = 2; }},
        {"radius", Kind::Circle,
         [](Object&, Object&, Object& s, engine::Collider&) { s.getComponent<CircleArea>()->radius = 0.9f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRuntime rt;
        engine::World& w = rt.world();
        Object& grand = w.createObject("grand");
        grand.setLocalPosition({1, 2, 0});
        Object& parent = w.createObject("parent", &grand);
        parent.setLocalPosition({0.5f, 0, 0});
        Object& self = w.createObject("self", &parent);
        self.setLocalPosition({0.7f, 0.3f, 0});
        engine::Collider* area = nullptr;
        if (c.kind == Kind::Oblong)
            area = &self.addComponent<BoxArea>(0.6f, 0.2f);
        else if (c.kind == Kind::Square)
            area = &self.addComponent<BoxArea>(0.5f, 0.5f);
        else
            area = &self.addComponent<CircleArea>(0.3f);
        if (c.kind == Kind::Oblong) area->offset = {0.1f, 0.2f, 0};
        rt.step();
        const engine::Collider::Bounds before = area->bounds();
        c.change(grand, parent, self, *area);
        const engine::Collider::Bounds after = area->bounds();
        EXPECT_TRUE(sameBounds(after, freshBounds(*area)))
            << "kept (" << after.centre.x << ", " << after.centre.y << " ± " << after.halfW << ", " << after.halfH
            << ") against fresh (" << freshBounds(*area).centre.x << ", " << freshBounds(*area).centre.y << ")";
        EXPECT_FALSE(sameBounds(after, before)) << "the change must move or resize the area";
    }
}

// A world in which nothing moves works out no bounds: the areas keep theirs, and a change costs only the
// areas it reaches. A centred square or circle does not even notice its own object turning.
TEST(AreaBounds, AStillWorldWorksOutNoBoundsAndAChangeOnlyThoseItReaches) {
    std::vector<std::string> ev;
    HeadlessRuntime rt;
    engine::World& w = rt.world();
    Object& board = w.createObject("board");
    std::vector<Object*> cells;
    for (int i = 0; i < 20; ++i) {
        Object& cell = w.createObject(named("cell", i), &board);
        cell.setLocalPosition({float(i % 5), float(i / 5), 0});
        cell.addComponent<BoxArea>(1.0f, 1.0f);
        cells.push_back(&cell);
    }
    Object& piece = w.createObject("piece");
    piece.setLocalPosition({1.5f, 1.5f, 0});
    for (int i = 0; i < 2; ++i) {
        Object& die = w.createObject(named("die", i), &piece);
        die.setLocalPosition({float(i), 0, 0});
        die.addComponent<BoxArea>(0.5f, 0.5f).body = 1;
        die.addComponent<Probe>(&ev, die.name());
    }
    Object& ring = w.createObject("ring");
    ring.setLocalPosition({2.5f, 2.5f, 0});
    ring.addComponent<CircleArea>(0.4f).body = 2;
    Object& offRing = w.createObject("offRing");
    offRing.addComponent<CircleArea>(0.4f).offset = {0.3f, 0, 0};
    offRing.getComponent<CircleArea>()->body = 3;
    Object& bar = w.createObject("bar");
    bar.setLocalPosition({3, 0, 0});
    bar.addComponent<BoxArea>(1.0f, 0.3f).body = 4;
    auto computed = [&w] {
        uint64_t n = 0;
        for (const engine::Collider* c : w.colliders()) n += c->boundsComputed();
        return n;
    };
    rt.frames(3);
    const uint64_t settled = computed();
    ev.clear();
    rt.frames(20);
    EXPECT_EQ(computed(), settled);
    EXPECT_EQ(only(ev, "die0.stay").size(), 20u * 4);  // the step still reports: the die sits on four cells

    struct Case {
        const char* what;
        std::function<void()> change;
        uint64_t worked;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, 0},
        {"every cell turns on its own",
         [&] {
             for (Object* c : cells) c->rotateZ(90);
         },
         0},
        {"the ring turns on its own", [&] { ring.rotateZ(33); }, 0},
        {"the ring off its centre turns", [&] { offRing.rotateZ(33); }, 1},
        {"the oblong bar turns", [&] { bar.rotateZ(90); }, 1},
        {"the piece moves",
         [&] {
             piece.setLocalPosition({1.6f, 1.5f, 0});
         },
         2},
        {"the piece turns", [&] { piece.rotateZ(90); }, 2},
        {"the board moves",
         [&] {
             board.setLocalPosition({0.1f, 0, 0});
         },
         20},
        {"one cell is resized", [&] { cells[3]->getComponent<BoxArea>()->width = 0.9f; }, 1},
        {"a die changes parent", [&] { piece.child(0)->setParent(&board); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t was = computed();
        c.change();
        rt.step();
        EXPECT_EQ(computed() - was, c.worked);
        rt.frames(2);
        EXPECT_EQ(computed() - was, c.worked) << "and nothing more while it stands still";
    }
}

namespace {

// Listeners with one hook each, and a class that only inherits one: the step tells only the classes with
// hooks, so it must know them whichever hook they have and wherever they got it.
class StayOnly : public engine::Component {
    ENGINE_COMPONENT(StayOnly)
public:
    static void bindMethods(engine::MethodTable&) {}
    explicit StayOnly(std::vector<std::string>* ev) : ev_(ev) {}
    void onOverlapStay(const engine::Overlap&) override { ev_->push_back(gameObject().name() + ".stay"); }

private:
    std::vector<std::string>* ev_;
};

class ExitOnly : public engine::Component {
    ENGINE_COMPONENT(ExitOnly)
public:
    static void bindMethods(engine::MethodTable&) {}
    explicit ExitOnly(std::vector<std::string>* ev) : ev_(ev) {}
    void onOverlapExit(const engine::Overlap&) override { ev_->push_back(gameObject().name() + ".exit"); }

private:
    std::vector<std::string>* ev_;
};

class InheritsStay : public StayOnly {
    ENGINE_COMPONENT(InheritsStay)
public:
    static void bindMethods(engine::MethodTable&) {}
    using StayOnly::StayOnly;
};

}  // namespace

TEST(Overlap, EveryKindOfListenerIsToldEvenOneAddedWhileTheOverlapLasts) {
    std::vector<std::string> ev;
    HeadlessRuntime rt;
    engine::World& w = rt.world();
    Object& cell = w.createObject("cell");
    cell.addComponent<BoxArea>(1.0f, 1.0f);
    Object& die = w.createObject("die");
    die.addComponent<BoxArea>(0.5f, 0.5f).body = 1;
    rt.step();  // they overlap, and neither has a listener yet
    EXPECT_TRUE(ev.empty());
    cell.addComponent<ExitOnly>(&ev);
    die.addComponent<InheritsStay>(&ev);
    rt.step();
    EXPECT_EQ(ev, (std::vector<std::string>{"die.stay"}));
    ev.clear();
    die.setLocalPosition({5, 0, 0});
    rt.step();
    EXPECT_EQ(ev, (std::vector<std::string>{"cell.exit"}));
}
