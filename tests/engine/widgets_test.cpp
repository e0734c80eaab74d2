/*
 * Exercises buttons, sliders, scroll views, images and key input through a real engine world
 * instead of calling widgets in isolation. Tests build objects in the fixture's world, feed it
 * touches, wheel turns or keys in world coordinates, and then step it, because input takes effect
 * during a step. Button results are read from a probe component that records the calls made on it
 * by name; the other widgets are checked through their own fields. Several tests run tables whose
 * rows build on the state left by the row before, so their order matters.
 */
#include "engine/widgets.h"

#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/world.h"

namespace {

using engine::Button;
using engine::Object;
using engine::Vec3;

/// A bound target for buttons.
class ClickProbe : public engine::Component {
    ENGINE_COMPONENT(ClickProbe)
public:
    // Buttons find their target by these strings, so a method missing here cannot be reached
    // through bind. That is how the "Nope" binding fails below.
    static void bindMethods(engine::MethodTable& t) {
        t.add("Press", &ClickProbe::Press);
        t.add("Pick", &ClickProbe::Pick);
    }
    int presses = 0;
    // Keeps arguments in call order, so a test can tell which button fired first and that no
    // second one fired with it.
    std::vector<int> picks;
    void Press() { ++presses; }
    void Pick(int v) { picks.push_back(v); }
};

// GoogleTest builds a fresh fixture for each test, so counts, picks and widgets never carry over
// from one test to another.
class WidgetTest : public ::testing::Test {
protected:
    // Press and release both arrive before the single step, so one frame has to handle the whole
    // tap.
    void tap(const Vec3& down, const Vec3& up) {
        world.touchDown(down);
        world.touchUp(up);
        world.step(engine::kFixedStep);
    }
    Button& makeButton(const std::string& name, const Vec3& at, engine::Vec2 size) {
        Object& o = world.createObject(name);
        o.setPosition(at);
        auto& b = o.addComponent<Button>();
        b.size = size;
        return b;
    }
    // Must stay declared above probe: members initialise in declaration order, and probe's
    // initialiser creates its object in this world.
    engine::World world;
    ClickProbe& probe = world.createObject("Target").addComponent<ClickProbe>();
};

// The parent's scale applies to both offset and size: x is 1 + 2 * 1 = 3, and the 2 x 4 image
// becomes 4 x 2. It therefore covers x from 1 to 5 and y from 0 to 2, and the cases sit 0.1 either
// side of those edges.
TEST_F(WidgetTest, ContainsUsesWorldPositionAndScale) {
    Object& parent = world.createObject("Canvas");
    parent.setLocalScale({2, 0.5f, 1});
    parent.setPosition({1, 1, 0});
    Object& o = world.createObject("Box", &parent);
    o.setLocalPosition({1, 0, 0});  // world (3, 1)
    auto& img = o.addComponent<engine::Image>();
    img.size = {2, 4};  // world 4 x 2
    const struct {
        Vec3 p;
        bool in;
    } cases[] = {{{3, 1, 0}, true},   {{4.9f, 1, 0}, true}, {{5.1f, 1, 0}, false}, {{1.1f, 1.9f, 0}, true},
                 {{3, 2.1f, 0}, false}, {{3, -0.1f, 0}, false}, {{0.9f, 1, 0}, false}};
    for (const auto& c : cases) EXPECT_EQ(img.contains(c.p), c.in) << c.p.x << "," << c.p.y;
}

TEST_F(WidgetTest, TapThroughTheTouchPathClicksOnce) {
    auto& b = makeButton("Play", {2, 3, 0}, {2, 1});
    b.bind(probe, "Press");
    b.bind(probe, "Pick", 4);
    tap({2, 3, 0}, {2, 3, 0});
    EXPECT_EQ(probe.presses, 1);
    EXPECT_EQ(probe.picks, (std::vector<int>{4}));
    EXPECT_FALSE(b.pressed());
    // A further frame without input shows that the click is not repeated.
    world.step(engine::kFixedStep);
    EXPECT_EQ(probe.presses, 1);
}

// The count is cumulative: it must stay 0 through every refused tap, and the last, valid one
// brings it to 1. That final tap also proves the earlier refusals left the button usable.
TEST_F(WidgetTest, ReleaseOutsideOrDisabledDoesNotClick) {
    auto& b = makeButton("Play", {0, 0, 0}, {1, 1});
    b.bind(probe, "Press");
    tap({0, 0, 0}, {3, 0, 0});  // slid off before letting go
    EXPECT_EQ(probe.presses, 0);
    EXPECT_FALSE(b.pressed());
    tap({3, 0, 0}, {0, 0, 0});  // began elsewhere
    EXPECT_EQ(probe.presses, 0);
    // Calls the widget directly, passing true, so that only the missing press can stop the click.
    b.touchUp({0, 0, 0}, true);  // a release without a press
    EXPECT_EQ(probe.presses, 0);
    b.interactable = false;
    tap({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(probe.presses, 0);
    b.interactable = true;
    tap({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(probe.presses, 1);
}

TEST_F(WidgetTest, TopmostLayerTakesTheTap) {
    auto& under = makeButton("Under", {0, 0, 0}, {4, 4});
    auto& over = makeButton("Dialog", {0, 0, 0}, {2, 2});
    under.layer = 0;
    over.layer = 5;
    under.bind(probe, "Pick", 1);
    over.bind(probe, "Pick", 2);
    tap({0.5f, 0.5f, 0}, {0.5f, 0.5f, 0});
    tap({1.5f, 1.5f, 0}, {1.5f, 1.5f, 0});  // outside the dialog, inside the one below
    // Exactly one pick per tap: had the first tap also reached the lower button, an extra 1 would
    // appear.
    EXPECT_EQ(probe.picks, (std::vector<int>{2, 1}));
}

TEST_F(WidgetTest, DeadTargetIsLoggedAndTheOthersStillRun) {
    auto& victim = world.createObject("Gone").addComponent<ClickProbe>();
    auto& b = makeButton("Home", {0, 0, 0}, {1, 1});
    b.bind(victim, "Press");
    b.bind(probe, "Nope");
    // Bound last on purpose, so it runs only if the two failing bindings before it do not end the
    // loop.
    b.bind(probe, "Press");
    world.destroy(&victim.gameObject());
    world.step(engine::kFixedStep);
    // Read after the binding and the destruction, so the two extra errors must come from the tap
    // itself, one for each failing binding.
    const int before = world.log().errorCount();
    tap({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(probe.presses, 1);
    EXPECT_EQ(world.log().errorCount(), before + 2);
    EXPECT_TRUE(world.log().contains("\"Press\""));
    EXPECT_TRUE(world.log().contains("\"Nope\""));
}

// The value is the finger's distance from the left edge divided by the width, clamped to 0 … 1: x
// = 2 gives (2 + 1) / 4 = 0.75, while 10 and -5 stop at the ends.
TEST_F(WidgetTest, SliderFollowsTheFingerAcrossItsWidth) {
    Object& o = world.createObject("Volume");
    o.setPosition({1, 0, 0});
    auto& s = o.addComponent<engine::Slider>();
    s.size = {4, 1};  // from x = -1 to x = 3
    world.touchDown({0, 0, 0});
    world.step(engine::kFixedStep);
    EXPECT_FLOAT_EQ(s.value, 0.25f);
    const struct {
        float x, want;
    } moves[] = {{2, 0.75f}, {10, 1}, {-5, 0}, {1, 0.5f}};
    for (const auto& m : moves) {
        world.touchMove({m.x, 0.3f, 0});
        world.step(engine::kFixedStep);
        EXPECT_FLOAT_EQ(s.value, m.want) << m.x;
    }
    world.touchUp({1, 0, 0});
    s.interactable = false;
    // Would give 1 if the disabled slider still listened; the release at x = 1 was already at 0.5.
    s.touchMove({3, 0, 0});
    EXPECT_FLOAT_EQ(s.value, 0.5f);
}

TEST_F(WidgetTest, ScrollViewScrollsWithinItsContent) {
    Object& view = world.createObject("List");
    auto& sv = view.addComponent<engine::ScrollView>();
    sv.size = {4, 4};
    sv.contentHeight = 10;  // up to 6 units of scrolling
    Object& content = world.createObject("Content", &view);
    content.setLocalPosition({0, 3, 0});
    sv.content = &content;
    auto& bar = world.createObject("Bar").addComponent<engine::Scrollbar>();
    sv.scrollbar = &bar;

    world.touchDown({0, 0, 0});
    // Each move adds the finger's change since the previous one, then clamps to 0 … 6. After 9
    // pins the offset at 6, going back to 8 gives 5 at once, so overshoot is not stored. Content
    // sits at its starting y of 3 plus the offset, and the bar runs the other way: 1 - 1.5 / 6 =
    // 0.75.
    const struct {
        float y, offset, contentY, bar;
    } moves[] = {{1.5f, 1.5f, 4.5f, 0.75f}, {9, 6, 9, 0}, {8, 5, 8, 1.0f / 6.0f}, {-20, 0, 3, 1}};
    for (const auto& m : moves) {
        world.touchMove({0, m.y, 0});
        world.step(engine::kFixedStep);
        EXPECT_FLOAT_EQ(sv.offset, m.offset) << m.y;
        EXPECT_FLOAT_EQ(content.localPosition().y, m.contentY) << m.y;
        EXPECT_NEAR(bar.value, m.bar, 1e-6f) << m.y;
    }
    world.touchUp({0, 0, 0});
    world.step(engine::kFixedStep);

    sv.verticalLocked = true;
    world.touchDown({0, 0, 0});
    world.touchMove({0, 2, 0});
    world.step(engine::kFixedStep);
    EXPECT_EQ(sv.offset, 0.0f);
    EXPECT_EQ(content.localPosition().y, 3.0f);
}

TEST_F(WidgetTest, ATwoPositionSliderRestsOnlyAtItsEnds) {
    Object& o = world.createObject("Switch");
    auto& s = o.addComponent<engine::Slider>();
    s.size = {2, 1};  // from x = -1 to x = 1
    s.wholeNumbers = true;
    const struct {
        float at, want;  // where along the width the finger is, 0 … 1
    } touches[] = {{0.03f, 0}, {0.49f, 0}, {0.51f, 1}, {0.97f, 1}, {0, 0}, {1, 1}};
    // Each touch goes down at one point and then moves to its mirror image, so every row checks
    // both ends: 0.49 rests at 0, and its mirror 0.51 at 1.
    for (const auto& t : touches) {
        world.touchDown({-1 + 2 * t.at, 0, 0});
        world.step(engine::kFixedStep);
        EXPECT_EQ(s.value, t.want) << "down at " << t.at;
        world.touchMove({-1 + 2 * (1 - t.at), 0, 0});
        world.step(engine::kFixedStep);
        EXPECT_EQ(s.value, 1 - t.want) << "moved to " << 1 - t.at;
        world.touchUp({0, 0, 0});
        world.step(engine::kFixedStep);
    }
}

TEST_F(WidgetTest, TheWheelScrollsTheTopmostListUnderThePointerOnly) {
    auto list = [&](const std::string& name, Vec3 at, int layer) -> engine::ScrollView& {
        Object& o = world.createObject(name);
        o.setPosition(at);
        auto& sv = o.addComponent<engine::ScrollView>();
        sv.size = {4, 4};
        sv.contentHeight = 10;
        // Distance per notch: -2 notches move the offset by +1.
        sv.wheelStep = 0.5f;
        sv.layer = layer;
        sv.content = &world.createObject("Content", &o);
        return sv;
    };
    // The lists overlap: this one covers x from -2 to 2 and the other -1 to 3. So x = -1.5 hits
    // only this one, and x = 0.5 hits both.
    engine::ScrollView& under = list("Under", {0, 0, 0}, 0);
    engine::ScrollView& over = list("Over", {1, 0, 0}, 2);
    auto& bar = world.createObject("Bar").addComponent<engine::Scrollbar>();
    under.scrollbar = &bar;
    const struct {
        Vec3 at;
        float notches, under, over;  // the offsets after it
    } turns[] = {
        {{-1.5f, 0, 0}, -2, 1, 0},     // toward the player: further down the list under the pointer
        {{-1.5f, 0, 0}, 1, 0.5f, 0},   // away: back up
        {{0.5f, 0, 0}, -1, 0.5f, 0.5f},  // where both lie, the one on top
        {{-1.5f, 0, 0}, -100, 6, 0.5f},  // never past the end
        {{-1.5f, 3, 0}, -1, 6, 0.5f},    // over nothing: nothing
    };
    // Offsets accumulate from row to row; -100 notches would add 50 but stop at 10 - 4 = 6.
    for (const auto& t : turns) {
        world.wheel(t.at, t.notches);
        world.step(engine::kFixedStep);
        EXPECT_FLOAT_EQ(under.offset, t.under) << t.notches;
        EXPECT_FLOAT_EQ(over.offset, t.over) << t.notches;
    }
    EXPECT_FLOAT_EQ(bar.value, 0) << "at the end, as a finger leaves it";
    EXPECT_FLOAT_EQ(under.content->localPosition().y, 6);
    // Turning the wheel must not count as a press.
    EXPECT_FALSE(world.pointerDown());

    under.verticalLocked = true;
    world.wheel({-1.5f, 0, 0}, 2);
    world.step(engine::kFixedStep);
    EXPECT_FLOAT_EQ(under.offset, 6) << "a locked list stays";

    // Under a modal owner only its own tree hears the wheel.
    under.verticalLocked = false;
    Object& modal = world.createObject("Modal");
    world.setModal(&modal, nullptr);
    // Unlocked again, the list would go back to 5 here; it stays because it lies outside the modal
    // object's tree.
    world.wheel({-1.5f, 0, 0}, 2);
    world.step(engine::kFixedStep);
    EXPECT_FLOAT_EQ(under.offset, 6);
}

TEST_F(WidgetTest, ShortContentDoesNotScroll) {
    Object& view = world.createObject("List");
    auto& sv = view.addComponent<engine::ScrollView>();
    sv.size = {4, 4};
    // Shorter than the view, so height minus view is -1; the scroll range must be treated as zero,
    // not negative.
    sv.contentHeight = 3;
    world.touchDown({0, 0, 0});
    world.touchMove({0, 1, 0});
    world.step(engine::kFixedStep);
    EXPECT_EQ(sv.offset, 0.0f);
}

}  // namespace

TEST_F(WidgetTest, WidgetAtPicksWhatATouchWouldAndSkipsWhatTakesNoTouch) {
    auto& low = makeButton("Low", {0, 0, 0}, {2, 2});
    auto& high = makeButton("High", {0.5f, 0, 0}, {1, 1});
    high.layer = 3;
    auto& off = makeButton("Off", {-0.5f, 0, 0}, {1, 1});
    off.layer = 5;
    off.interactable = false;
    world.createObject("Label").addComponent<engine::Text>().size = {4, 4};
    EXPECT_EQ(world.widgetAt({0.5f, 0, 0}), &high);
    EXPECT_EQ(world.widgetAt({-0.5f, 0, 0}), &low);  // the non-interactable one on top lets the touch through
    // Only the label covers this point, and text takes no touch.
    EXPECT_EQ(world.widgetAt({1.8f, 1.8f, 0}), nullptr);
    // No step follows, so the lookup must respect the inactive state immediately.
    high.gameObject().setActive(false);
    EXPECT_EQ(world.widgetAt({0.5f, 0, 0}), &low);
}

TEST_F(WidgetTest, KeyPressesAreReadDuringTheNextFrameOnlyInArrivalOrder) {
    using engine::KeyPress;
    world.pressKey({KeyPress::Code::Left, 0});
    world.pressKey({KeyPress::Code::Char, 'u'});
    EXPECT_TRUE(world.keysPressed().empty());  // nothing before the frame's input phase
    world.step(engine::kFixedStep);
    EXPECT_EQ(world.keysPressed(),
              (std::vector<KeyPress>{{KeyPress::Code::Left, 0}, {KeyPress::Code::Char, 'u'}}));
    world.step(engine::kFixedStep);
    EXPECT_TRUE(world.keysPressed().empty());
}
