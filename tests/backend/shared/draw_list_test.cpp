/*
 * Checks how a world of objects becomes a flat list of draw items in window pixels, and how that
 * list is reduced to a 64-bit print that tells whether a frame has to be repainted. Tests place
 * sprites, widgets or particles in a world, call buildDrawList, and compare the order, geometry,
 * colour and clipping of the items with values worked out by hand from 96 pixels per unit. The
 * last tests compare prints instead: fingerprint works on a finished list, fingerprintOf on the
 * world directly, and the two must report a change on the same frames. GoogleTest builds a new
 * fixture for each test, so nothing placed in one world reaches the next.
 */
#include "backend/shared/draw_list.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/object.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace {

using engine::Object;
using engine::Vec3;
using backend::DrawItem;

// 540 x 960 with the camera's size 5: 96 pixels per world unit, the world's origin at (270, 480).
class DrawListTest : public ::testing::Test {
protected:
    // The pixel values expected below rest on these numbers: 960 / (2 * 5) = 96 pixels per unit,
    // and a camera at x 0, y 0 puts the origin in the middle of the window. Changing any of them
    // means working out the expectations again.
    void SetUp() override {
        world.screen().width = 540;
        world.screen().height = 960;
        world.camera().size = 5;
        world.camera().position = {0, 0, -10};
    }
    // Puts the sprite on an object of its own and returns the component, so a test can go on to
    // change its colour, size or order; the object is reached through gameObject().
    engine::SpriteRenderer& sprite(const std::string& name, const std::string& id, int order, Object* parent = nullptr) {
        Object& o = world.createObject(name, parent);
        auto& s = o.addComponent<engine::SpriteRenderer>(id, order);
        return s;
    }
    // W is the widget's component type. Only the layer is set here; size, text and sprite keep the
    // type's defaults until the test assigns them.
    template <class W>
    W& widget(const std::string& name, int layer, Object* parent = nullptr) {
        Object& o = world.createObject(name, parent);
        auto& w = o.addComponent<W>();
        w.layer = layer;
        return w;
    }
    // Reduces the list to one name per item, so a test can compare order and presence in one go.
    // Texts get the prefix "text:" because they are told apart by their words, not by a sprite
    // name.
    std::vector<std::string> spritesInOrder() {
        std::vector<std::string> out;
        for (auto& it : backend::buildDrawList(world)) out.push_back(it.kind == DrawItem::Kind::Text ? "text:" + it.text : it.sprite);
        return out;
    }
    engine::World world;
};

// The scale is the window's height over twice the camera's size: 960 / 10 = 96, and with size 6,
// 960 / 12 = 80.
TEST_F(DrawListTest, PixelsPerUnitFollowTheCameraAndScreen) {
    EXPECT_FLOAT_EQ(backend::pixelsPerUnit(world), 96.0f);
    world.camera().size = 6;
    EXPECT_FLOAT_EQ(backend::pixelsPerUnit(world), 80.0f);
}

// Background widgets, then sprites by sorting order, then the interface by layer; ties by creation.
TEST_F(DrawListTest, DrawingOrderIsBackgroundsSpritesThenInterface) {
    // The things are created out of drawing order on purpose, so creation order alone cannot give
    // the expected list. Only the ties depend on it: the two dice of order 2, and the holder and
    // score of layer 0.
    widget<engine::Image>("Dialog", 10).sprite = "panel";
    sprite("Die", "die.3", 2);
    widget<engine::Image>("Background", -10).sprite = "theme.bg.1";
    sprite("Cell", "cell", -1);
    widget<engine::Image>("Hud", 0).sprite = "holder";
    sprite("Board", "board.frame", -2);
    sprite("SecondDie", "die.4", 2);
    auto& t = widget<engine::Text>("Score", 0);
    t.text = "12";
    const std::vector<std::string> expected = {"theme.bg.1", "board.frame", "cell", "die.3", "die.4",
                                               "holder",     "text:12",     "panel"};
    EXPECT_EQ(spritesInOrder(), expected);
}

TEST_F(DrawListTest, HiddenThingsAreNotDrawn) {
    sprite("Shown", "die.1", 0);
    sprite("Switched off", "die.2", 0).setEnabled(false);
    Object& parent = world.createObject("Inactive parent");
    // The child stays enabled itself; it must vanish because its parent is switched off
    // afterwards.
    sprite("Child", "die.3", 0, &parent);
    parent.setActive(false);
    // A sprite without a name draws nothing, unlike an Image widget without one, which becomes a
    // plain fill.
    sprite("No sprite", "", 0);
    // Alpha 0 is enough to leave an item out, though its sprite is set and enabled.
    sprite("Invisible", "die.5", 0).color = {1, 1, 1, 0};
    widget<engine::Text>("Empty text", 0).text = "";
    EXPECT_EQ(spritesInOrder(), std::vector<std::string>{"die.1"});
}

TEST_F(DrawListTest, SpriteGeometryFollowsTheWorldTransform) {
    // World y points up and window y down. In the second case (1, 2) lands at 270 + 96 = 366 and
    // 480 - 192 = 288, and size 1 x 0.5 at scale 2 gives 192 x 96. For the same reason a turn of
    // 30 degrees is expected as -30. A negative x scale must come out as flipX with a positive
    // width.
    struct Case {
        Vec3 pos, euler, scale;
        engine::Vec2 size;
        float cx, cy, w, h, angle;
        bool flipX;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1}, 270, 480, 96, 96, 0, false},
        {{1, 2, 0}, {0, 0, 0}, {2, 2, 1}, {1, 0.5f}, 366, 288, 192, 96, 0, false},
        {{-2.5f, -4, 0}, {0, 0, 30}, {1, 1, 1}, {0.5f, 0.5f}, 30, 864, 48, 48, -30, false},
        {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}, {1, 1}, 270, 480, 96, 96, 0, true},
    };
    for (const auto& c : cases) {
        // A world per case keeps the list at one item. The camera is not set here, so the expected
        // numbers also need its defaults to match the fixture's: size 5, centred on the origin.
        engine::World w;
        w.screen().width = 540, w.screen().height = 960;
        Object& o = w.createObject("S");
        o.setPosition(c.pos);
        o.setLocalEuler(c.euler);
        o.setLocalScale(c.scale);
        o.addComponent<engine::SpriteRenderer>("die.1", 0).size = c.size;
        const auto items = backend::buildDrawList(w);
        // ASSERT ends the test here on a wrong count, because indexing an item that is not there
        // would be undefined behaviour.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NEAR(items[0].cx, c.cx, 0.01f);
        EXPECT_NEAR(items[0].cy, c.cy, 0.01f);
        EXPECT_NEAR(items[0].w, c.w, 0.01f);
        EXPECT_NEAR(items[0].h, c.h, 0.01f);
        EXPECT_NEAR(items[0].angle, c.angle, 0.01f);
        EXPECT_EQ(items[0].flipX, c.flipX);
    }
}

TEST_F(DrawListTest, ChildrenInheritTheirParentsTransform) {
    Object& parent = world.createObject("Board");
    parent.setPosition({1, 0, 0});
    parent.setLocalScale({2, 2, 2});
    auto& s = sprite("Cell", "cell", 0, &parent);
    // The parent's scale applies to the offset as well as to the size: x is 1 + 2 * 0.5 = 2 units,
    // or 462 pixels, and y is 2 * 0.5 = 1 unit, or 384 pixels.
    s.gameObject().setLocalPosition({0.5f, 0.5f, 0});
    const auto items = backend::buildDrawList(world);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].cx, 270 + 96 * 2, 0.01f);
    EXPECT_NEAR(items[0].cy, 480 - 96, 0.01f);
    EXPECT_NEAR(items[0].w, 192, 0.01f);
}

TEST_F(DrawListTest, WidgetsBecomeSpritesFillsAndTexts) {
    auto& img = widget<engine::Image>("Shade", 0);
    // No sprite is given, so the image must become a fill of its colour, with the half
    // transparency kept.
    img.color = {0, 0, 0, 0.5f};
    img.size = {2, 1};
    auto& t = widget<engine::Text>("Label", 1);
    t.text = "Best";
    t.fontSize = 0.5f;
    t.align = engine::Text::Align::Left;
    t.color = {1, 0, 0, 1};
    t.gameObject().setLocalScale({2, 2, 1});
    const auto items = backend::buildDrawList(world);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, DrawItem::Kind::Fill);
    EXPECT_NEAR(items[0].w, 192, 0.01f);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
    EXPECT_EQ(items[1].kind, DrawItem::Kind::Text);
    EXPECT_EQ(items[1].text, "Best");
    // The object's scale multiplies the font too: 0.5 units * 96 * 2 = 96 pixels.
    EXPECT_NEAR(items[1].fontPx, 0.5f * 96 * 2, 0.01f);
    EXPECT_EQ(items[1].align, engine::Text::Align::Left);
    EXPECT_FLOAT_EQ(items[1].color.g, 0.0f);
}

TEST_F(DrawListTest, ButtonsShowTheirStateAndIconsSitOnARoundFace) {
    auto& plain = widget<engine::Button>("Play", 0);
    plain.sprite = "";
    auto& icon = widget<engine::Button>("Undo", 0);
    icon.sprite = "icon.undo";
    icon.size = {1, 1};
    icon.gameObject().setPosition({1, 0, 0});
    auto& off = widget<engine::Button>("Off", 0);
    off.sprite = "button";
    off.interactable = false;
    auto items = backend::buildDrawList(world);
    // Three buttons give four items, since the icon button draws a round face and then its icon.
    // All share layer 0, so creation order fixes the indices: Play is 0, Undo 1 and 2, Off 3.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].sprite, "button");  // no sprite: the generic button
    EXPECT_EQ(items[1].sprite, "button.round");
    EXPECT_EQ(items[2].sprite, "icon.undo");
    EXPECT_LT(items[2].w, items[1].w);
    EXPECT_NEAR(items[2].cx, items[1].cx, 0.01f);
    EXPECT_LT(items[3].color.r, 0.6f) << "a switched-off button is dimmed";

    // Held down, a button reads as pressed.
    world.touchDown({0, 0, 0});
    // The touch at the origin falls on Play. Undo is one unit wide around x 1, so it starts at 0.5
    // and must keep its full colour. The step gives the buttons an update in which to take the
    // press before the list is built again.
    world.step(engine::kFixedStep);
    items = backend::buildDrawList(world);
    EXPECT_LT(items[0].color.r, 1.0f);
    EXPECT_FLOAT_EQ(items[1].color.r, 1.0f);
}

TEST_F(DrawListTest, SlidersShowTheirValue) {
    auto& s = widget<engine::Slider>("Volume", 0);
    s.size = {4, 0.5f};
    s.value = 0.25f;
    const auto items = backend::buildDrawList(world);
    // The track is 4 * 96 = 384 pixels wide from x 78. At 0.25 the fill is 96 wide, so its centre
    // is at 126, and the knob sits at the fill's right end, 174.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].sprite, "slider.track");
    EXPECT_EQ(items[1].sprite, "slider.fill");
    EXPECT_NEAR(items[1].w, items[0].w * 0.25f, 0.01f);
    EXPECT_NEAR(items[1].cx - items[1].w / 2, items[0].cx - items[0].w / 2, 0.01f) << "the fill starts at the left";
    EXPECT_EQ(items[2].sprite, "slider.knob");
    EXPECT_NEAR(items[2].cx, items[0].cx - items[0].w / 2 + items[0].w * 0.25f, 0.01f);
}

TEST_F(DrawListTest, ScrollViewContentIsClippedToTheView) {
    auto& view = widget<engine::ScrollView>("List", 0);
    view.size = {4, 2};
    Object& content = world.createObject("Content", &view.gameObject());
    view.content = &content;
    auto& row = widget<engine::Text>("Row", 1, &content);
    row.text = "Player 1";
    auto& outside = widget<engine::Text>("Title", 1);
    outside.text = "Leaderboard";
    const auto items = backend::buildDrawList(world);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].clipped);
    // The clip is given by its top-left corner and size, in pixels: a 4 x 2 view around the origin
    // starts at (78, 384) and measures 384 x 192.
    EXPECT_NEAR(items[0].clip.x, 270 - 192, 0.01f);
    EXPECT_NEAR(items[0].clip.y, 480 - 96, 0.01f);
    EXPECT_NEAR(items[0].clip.w, 384, 0.01f);
    EXPECT_NEAR(items[0].clip.h, 192, 0.01f);
    EXPECT_FALSE(items[1].clipped);
}

// What a scroll view clips is known only once the view is found: a row made before its list (moved into it
// later) is clipped all the same, and so are the copies a button draws of itself (its face and its icon).
TEST_F(DrawListTest, ContentMadeBeforeItsScrollViewIsClippedToo) {
    auto& row = widget<engine::Button>("Row", 1);
    row.sprite = "icon.play";
    row.size = {1, 1};
    auto& view = widget<engine::ScrollView>("List", 0);
    view.size = {4, 2};
    // The view's content pointer is left unset here; being below the view in the object tree has
    // to be enough for the clip.
    row.gameObject().setParent(&view.gameObject());
    const auto items = backend::buildDrawList(world);
    ASSERT_EQ(items.size(), 2u);
    for (const auto& it : items) {
        EXPECT_TRUE(it.clipped) << it.sprite;
        EXPECT_NEAR(it.clip.x, 270 - 192, 0.01f) << it.sprite;
        EXPECT_NEAR(it.clip.w, 384, 0.01f) << it.sprite;
    }
    // Clipping depends on the view component being enabled, not just on its object being an
    // ancestor.
    view.setEnabled(false);
    for (const auto& it : backend::buildDrawList(world)) EXPECT_FALSE(it.clipped) << it.sprite;
}

TEST_F(DrawListTest, ParticlesAreDrawnWhereTheyAreWithTheirFadingColour) {
    // Settings go in before the effect wakes, as a template sets them.
    Object& o = world.instantiate([](engine::World& w) -> Object& {
        Object& e = w.createObject("Burst");
        e.setPosition({1, 1, 0});
        auto& p = e.addComponent<engine::ParticleEffect>();
        // With no play on waking and no speed, the only particles are the three emitted below, and
        // they stay at (1, 1), which is pixel (366, 384).
        p.playOnAwake = false;
        p.speed = 0;
        p.size = 0.5f;
        p.lifetime = 1;
        p.color = {1, 0, 0, 1};
        p.endColor = {0, 0, 1, 0};
        p.sortingOrder = 7;
        return e;
    });
    auto& p = *o.getComponent<engine::ParticleEffect>();
    sprite("Die", "die.1", 8);
    p.emit(3);
    // Half of the one-second lifetime, so the colour is midway between start and end: red falls
    // from 1 to 0.5 and alpha from 1 to 0.5.
    world.step(0.5f);
    const auto items = backend::buildDrawList(world);
    ASSERT_EQ(items.size(), 4u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(items[i].sprite, "spark");
        EXPECT_NEAR(items[i].cx, 366, 0.01f);
        EXPECT_NEAR(items[i].cy, 384, 0.01f);
        EXPECT_NEAR(items[i].w, 48, 0.01f);
        EXPECT_NEAR(items[i].color.r, 0.5f, 0.02f);
        EXPECT_NEAR(items[i].color.a, 0.5f, 0.02f);
    }
    EXPECT_EQ(items[3].sprite, "die.1") << "sorting order 8 is above the particles' 7";
}

TEST_F(DrawListTest, FingerprintChangesOnlyWhenTheScreenWould) {
    auto& s = sprite("Die", "die.2", 0);
    const uint64_t before = backend::fingerprint(backend::buildDrawList(world));
    EXPECT_EQ(backend::fingerprint(backend::buildDrawList(world)), before);
    // 0.0001 * 96 is about 0.01 pixel, too little to show, so the print must ignore it; 0.02 * 96
    // = 1.92 pixels must count.
    s.gameObject().setPosition({0.0001f, 0, 0});  // a hundredth of a pixel
    EXPECT_EQ(backend::fingerprint(backend::buildDrawList(world)), before);
    s.gameObject().setPosition({0.02f, 0, 0});  // two pixels
    const uint64_t moved = backend::fingerprint(backend::buildDrawList(world));
    EXPECT_NE(moved, before);
    // Compared with the moved print, not the first one, so that only the change of sprite can
    // account for the difference.
    s.sprite = "die.3";
    EXPECT_NE(backend::fingerprint(backend::buildDrawList(world)), moved);
    auto& t = widget<engine::Text>("Score", 0);
    t.text = "1";
    const uint64_t one = backend::fingerprint(backend::buildDrawList(world));
    t.text = "2";
    EXPECT_NE(backend::fingerprint(backend::buildDrawList(world)), one);
}

}  // namespace

namespace {

// The print a resting frame takes without making the list must tell the same frames apart as the list's
// own: a change it misses would leave the screen stale, and one it invents would paint for nothing.
TEST_F(DrawListTest, TheWorldsPrintChangesExactlyWhenItsListDoes) {
    auto& die = sprite("Die", "die.2", 1);
    auto& other = sprite("Other", "die.5", 2);
    auto& score = widget<engine::Text>("Score", 0);
    score.text = "10";
    auto& button = widget<engine::Button>("Pause", 3);
    button.sprite = "icon.pause";
    auto& view = widget<engine::ScrollView>("List", 0);
    view.size = {4, 2};
    view.setEnabled(false);  // the board has none; the leaderboard's list is switched on by its case
    Object& content = world.createObject("Content", &view.gameObject());
    view.content = &content;
    auto& row = widget<engine::Text>("Row", 1, &content);
    row.text = "Player 1";
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in order on one world and their changes add up, so each is judged against the
    // state the one before it left. Moving or removing a case alters what the later ones test:
    // other's order 4 restores the first order only because die was raised to 3 just before. The
    // lambdas hold references to the locals above.
    const std::vector<Case> cases{
        {"nothing", [] {}},
        {"a hundredth of a pixel", [&] { die.gameObject().setPosition({0.0001f, 0, 0}); }},
        {"two pixels", [&] { die.gameObject().setPosition({0.02f, 0, 0}); }},
        {"another face", [&] { die.sprite = "die.3"; }},
        {"the sorting order swapped", [&] { die.sortingOrder = 3; }},
        {"the first order back, by the other sprite", [&] { other.sortingOrder = 4; }},
        {"a colour", [&] { die.color = {1, 0.5f, 0.5f, 1}; }},
        {"the text", [&] { score.text = "11"; }},
        {"a button switched off", [&] { button.interactable = false; }},
        {"a sprite switched off", [&] { other.setEnabled(false); }},
        {"a list on screen", [&] { view.setEnabled(true); }},
        {"a row of the list moved", [&] { row.gameObject().setLocalPosition({0, 0.5f, 0}); }},
        {"nothing, with a list", [] {}},
        {"the list scrolled off", [&] { view.setEnabled(false); }},
    };
    // Both prints are taken before any change, so the first case, which does nothing, has
    // something to be equal to.
    uint64_t lastList = backend::fingerprint(backend::buildDrawList(world));
    uint64_t lastWorld = backend::fingerprintOf(world);
    for (const Case& c : cases) {
        c.change();
        const uint64_t list = backend::fingerprint(backend::buildDrawList(world));
        const uint64_t print = backend::fingerprintOf(world);
        uint64_t walked = 0;
        // This overload also hands back a print through its second argument, taken while the list
        // is built; the list itself is not needed here.
        backend::buildDrawList(world, walked);
        EXPECT_EQ(walked, print) << c.what << ": the list's walk and the print alone agree";
        // Compares whether each print changed, not the values, since the list's print and the
        // world's need not be the same number.
        EXPECT_EQ(list != lastList, print != lastWorld) << c.what;
        // Moves the baseline on, so that the next case is measured from this frame alone.
        lastList = list;
        lastWorld = print;
    }
}

}  // namespace
