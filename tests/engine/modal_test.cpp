// A modal owner takes the screen: touch-downs reach only its own widgets, the back key goes to its handler,
// a touch held when it comes up is let go, and everything is as before once it ends or goes away.
#include <gtest/gtest.h>

#include "engine/collider.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace {

using engine::Object;
using engine::Vec3;

class TouchProbe : public engine::Component {
    ENGINE_COMPONENT(TouchProbe)
public:
    static void bindMethods(engine::MethodTable& t) { t.add("Press", &TouchProbe::Press); }
    int presses = 0, downs = 0, ups = 0, backs = 0;
    void Press() { ++presses; }
    void onTouchDown() override { ++downs; }
    void onTouchUp() override { ++ups; }
    void update() override { backs += world().backPressed(); }
};

class ModalTest : public ::testing::Test {
protected:
    ModalTest() {
        // The game: a button on the left, a touch area on the right, and a component that polls the back key.
        Object& gameButton = world.createObject("GameButton");
        gameButton.setPosition({-2, 0, 0});
        auto& b = gameButton.addComponent<engine::Button>();
        b.size = {2, 2};
        b.bind(game, "Press");
        Object& piece = world.createObject("Piece");
        piece.setPosition({2, 0, 0});
        piece.addComponent<engine::BoxArea>(2.0f, 2.0f);
        pieceProbe = &piece.addComponent<TouchProbe>();
        // The screen that comes up over it, with one button of its own in the middle, on a low layer.
        Object& close = world.createObject("Close", &cover);
        auto& cb = close.addComponent<engine::Button>();
        cb.size = {1, 1};
        cb.layer = -5;
        cb.bind(coverProbe, "Press");
        world.step(engine::kFixedStep);
    }
    void tap(const Vec3& p) {
        world.touchDown(p);
        world.touchUp(p);
        world.step(engine::kFixedStep);
    }
    void back() {
        world.pressBack();
        world.step(engine::kFixedStep);
    }

    engine::World world;
    TouchProbe& game = world.createObject("Game").addComponent<TouchProbe>();
    Object& cover = world.createObject("Cover");
    TouchProbe& coverProbe = cover.addComponent<TouchProbe>();
    TouchProbe* pieceProbe = nullptr;
    int modalBacks = 0;
};

TEST_F(ModalTest, OnlyTheOwnersWidgetsAndBackHandlerHearTheInputWhileItIsUp) {
    world.setModal(&cover, [this] { ++modalBacks; });
    EXPECT_EQ(world.modal(), &cover);
    tap({-2, 0, 0});  // the game's button, on a higher layer than the owner's
    tap({2, 0, 0});   // the game's touch area
    tap({0, 0, 0});   // the owner's button
    back();
    EXPECT_EQ(game.presses, 0);
    EXPECT_EQ(pieceProbe->downs, 0);
    EXPECT_EQ(coverProbe.presses, 1);
    EXPECT_EQ(modalBacks, 1);
    EXPECT_EQ(game.backs, 0);
    EXPECT_EQ(coverProbe.backs, 0);
}

TEST_F(ModalTest, EndingOrLosingTheOwnerGivesTheInputBack) {
    struct Case {
        const char* how;
        void (*end)(engine::World&, Object&);
    };
    const Case cases[] = {
        {"cleared", [](engine::World& w, Object&) { w.clearModal(); }},
        {"deactivated", [](engine::World&, Object& o) { o.setActive(false); }},
        {"destroyed", [](engine::World& w, Object& o) { w.destroy(&o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        engine::World w;
        TouchProbe& game = w.createObject("Game").addComponent<TouchProbe>();
        Object& owner = w.createObject("Owner");
        w.step(engine::kFixedStep);
        int backs = 0;
        w.setModal(&owner, [&backs] { ++backs; });
        c.end(w, owner);
        w.step(engine::kFixedStep);
        EXPECT_EQ(w.modal(), nullptr);
        w.pressBack();
        w.step(engine::kFixedStep);
        EXPECT_EQ(backs, 0);
        EXPECT_EQ(game.backs, 1);
    }
}

TEST_F(ModalTest, ATouchHeldWhenTheOwnerComesUpIsLetGoAndTheRestOfItGoesNowhere) {
    world.touchDown({2, 0, 0});
    world.step(engine::kFixedStep);
    ASSERT_EQ(pieceProbe->downs, 1);
    world.setModal(&cover, nullptr);
    world.step(engine::kFixedStep);
    EXPECT_EQ(pieceProbe->ups, 1);
    EXPECT_FALSE(world.pointerDown());
    // The finger that was down lifts later: nothing hears it a second time.
    world.touchMove({2.5f, 0, 0});
    world.touchUp({2.5f, 0, 0});
    world.step(engine::kFixedStep);
    EXPECT_EQ(pieceProbe->ups, 1);
    // And a back key with no handler is still kept from the game.
    back();
    EXPECT_EQ(game.backs, 0);
}

}  // namespace
