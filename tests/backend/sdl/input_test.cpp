/*
 * Feeds hand-made SDL events to the input router and checks what reaches a world: touches on an
 * object, the pointer's place, key presses, the back key and pauses. The usual path is an event
 * into handle(), then one world step, then a look at the probe component or at the world. Pauses,
 * sound pauses and the quit flag are checked without a step, because they take effect inside
 * handle() itself. The value handle() returns is checked as well, mainly to tell events the router
 * takes up from those it passes over.
 */
#if DF_HAVE_WINDOW
#include "backend/sdl/input.h"

#include <gtest/gtest.h>

#include "engine/collider.h"
#include "engine/object.h"
#include "engine/world.h"

namespace {

using engine::Vec3;

/// Records what the engine delivers to an object with a touch area.
class InputProbe : public engine::Component {
    ENGINE_COMPONENT(InputProbe)
public:
    static void bindMethods(engine::MethodTable&) {}
    int downs = 0, ups = 0, backs = 0;
    std::vector<bool> pauses;
    void onTouchDown() override { downs++; }
    void onTouchUp() override { ups++; }
    void onAppPause(bool p) override { pauses.push_back(p); }
    // Adds one for each step that sees the back key pressed, so a press that lasted longer than
    // one step would be counted twice.
    void update() override { backs += world().backPressed(); }
};

class InputTest : public ::testing::Test {
protected:
    // The pixel for world (1, 2) comes from the screen's centre, (270, 480), and 96 pixels to a
    // unit: 270 + 96 = 366 across and 480 - 2 * 96 = 288 down, as y points up in the world and
    // down on the screen. The probe belongs to the object it was added to; the test only keeps a
    // pointer.
    void SetUp() override {
        world.screen().width = 540;
        world.screen().height = 960;
        engine::Object& o = world.createObject("Target");
        o.setPosition({1, 2, 0});  // pixel (366, 288) on this screen
        o.addComponent<engine::BoxArea>(1, 1);
        probe = &o.addComponent<InputProbe>();
        router = std::make_unique<sdlwin::InputRouter>(world);
        router->onSoundPause = [this](bool p) { soundPauses.push_back(p); };
        world.step(engine::kFixedStep);
    }
    // A motion event made here says that the left button is held, even after a release. When such
    // a motion is refused, it is because the router has seen the button go up, not because of this
    // field.
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.which = which, e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
        }
        return e;
    }
    // SDL reports fingers as fractions of the window, so pixels are divided by the 540 x 960 size
    // the fixture sets. A test that changes the screen size cannot use this helper unchanged.
    static SDL_Event finger(Uint32 type, float px, float py, SDL_FingerID id) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.x = px / 540.0f, e.tfinger.y = py / 960.0f, e.tfinger.fingerId = id;
        return e;
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    static SDL_Event key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    }
    void step() { world.step(engine::kFixedStep); }

    engine::World world;
    InputProbe* probe = nullptr;
    std::unique_ptr<sdlwin::InputRouter> router;
    std::vector<bool> soundPauses;
};

TEST_F(InputTest, MouseBecomesTouchesAtWorldCoordinates) {
    EXPECT_TRUE(router->handle(mouse(SDL_MOUSEBUTTONDOWN, 366, 288)));
    step();
    EXPECT_EQ(probe->downs, 1);
    EXPECT_NEAR(world.pointer().x, 1, 1e-4);
    EXPECT_NEAR(world.pointer().y, 2, 1e-4);
    EXPECT_TRUE(router->handle(mouse(SDL_MOUSEMOTION, 270, 480)));
    step();
    EXPECT_NEAR(world.pointer().x, 0, 1e-4);
    EXPECT_NEAR(world.pointer().y, 0, 1e-4);
    EXPECT_TRUE(router->handle(mouse(SDL_MOUSEBUTTONUP, 270, 480)));
    step();
    EXPECT_EQ(probe->ups, 1);
    // Moving without a button held is no touch at all.
    EXPECT_FALSE(router->handle(mouse(SDL_MOUSEMOTION, 366, 288)));
    step();
    EXPECT_NEAR(world.pointer().x, 0, 1e-4);
}

TEST_F(InputTest, HighDensityWindowsScaleMousePointsToPixels) {
    world.screen().width = 1080;
    world.screen().height = 1920;
    // The mouse point (366, 288) becomes pixel (732, 576). With 192 pixels to a unit on this
    // screen, that is (732 - 540) / 192 = 1 across and (960 - 576) / 192 = 2 up.
    router->setPixelRatio(2, 2);
    // The window is 540 x 960 points showing 1080 x 1920 pixels: the same point is the same world place.
    router->handle(mouse(SDL_MOUSEBUTTONDOWN, 366, 288));
    step();
    EXPECT_EQ(probe->downs, 1);
    EXPECT_NEAR(world.pointer().x, 1, 1e-4);
    EXPECT_NEAR(world.pointer().y, 2, 1e-4);
}

TEST_F(InputTest, OneFingerPlaysAndItsMouseCopiesAreIgnored) {
    EXPECT_TRUE(router->handle(finger(SDL_FINGERDOWN, 366, 288, 7)));
    // SDL also sends a mouse event for a touch and marks it with SDL_TOUCH_MOUSEID. Taking both
    // would press twice for one tap. Finger 8 is then refused for its press, its move and its
    // release, so it can neither drag nor lift finger 7's touch.
    EXPECT_FALSE(router->handle(mouse(SDL_MOUSEBUTTONDOWN, 366, 288, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(router->handle(finger(SDL_FINGERDOWN, 10, 10, 8))) << "a second finger";
    step();
    EXPECT_EQ(probe->downs, 1);
    EXPECT_FALSE(router->handle(finger(SDL_FINGERMOTION, 10, 10, 8)));
    EXPECT_TRUE(router->handle(finger(SDL_FINGERMOTION, 270, 480, 7)));
    step();
    EXPECT_NEAR(world.pointer().x, 0, 1e-3);
    EXPECT_NEAR(world.pointer().y, 0, 1e-3);
    EXPECT_FALSE(router->handle(finger(SDL_FINGERUP, 10, 10, 8)));
    EXPECT_TRUE(router->handle(finger(SDL_FINGERUP, 270, 480, 7)));
    step();
    EXPECT_EQ(probe->ups, 1);
}

TEST_F(InputTest, EscapeAndThePhoneBackKeyAreTheBackKey) {
    // Each key gets a step of its own, because the probe counts steps rather than events. The step
    // after the space key must add nothing, which shows that a back press lasts for one step.
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        EXPECT_TRUE(router->handle(key(k)));
        step();
    }
    // False does not mean that the key is lost: a space still arrives in keysPressed() as a
    // character, as the next test shows.
    EXPECT_FALSE(router->handle(key(SDLK_SPACE)));
    step();
    EXPECT_EQ(probe->backs, 2);
    SDL_Event repeat = key(SDLK_ESCAPE);
    repeat.key.repeat = 1;
    EXPECT_FALSE(router->handle(repeat)) << "a held key is one press";
}

TEST_F(InputTest, PlayingKeysBecomeTheWorldsKeyPressesAndF11AsksForFullScreen) {
    using engine::KeyPress;
    using Code = KeyPress::Code;
    int fullScreens = 0;
    router->onFullScreen = [&] { ++fullScreens; };
    // SDL names a key by its unshifted symbol, so a question mark arrives as the slash key with
    // Shift in its modifiers.
    SDL_Event question = key(SDLK_SLASH);
    question.key.keysym.mod = KMOD_LSHIFT;
    SDL_Event heldArrow = key(SDLK_LEFT);
    heldArrow.key.repeat = 1;
    SDL_Event heldLetter = key(SDLK_u);
    heldLetter.key.repeat = 1;
    for (const SDL_Event& e : {key(SDLK_LEFT), key(SDLK_RIGHT), key(SDLK_UP), key(SDLK_DOWN), key(SDLK_RETURN),
                               key(SDLK_KP_ENTER), key(SDLK_SPACE), key(SDLK_r), key(SDLK_m), question, heldArrow,
                               heldLetter, key(SDLK_SLASH), key(SDLK_F1), key(SDLK_F11)})
        router->handle(e);
    // All the events fall into one step, so their order is kept in one list. Of the 15 sent, 11
    // become key presses; the held letter, the plain slash, F1 and F11 do not.
    step();
    EXPECT_EQ(world.keysPressed(),
              (std::vector<KeyPress>{{Code::Left, 0}, {Code::Right, 0}, {Code::Up, 0}, {Code::Down, 0},
                                     {Code::Enter, 0}, {Code::Enter, 0}, {Code::Char, ' '}, {Code::Char, 'r'},
                                     {Code::Char, 'm'}, {Code::Char, '?'}, {Code::Left, 0}}))
        << "a held arrow walks on, a held letter is one press; a plain / and F1 mean nothing";
    EXPECT_EQ(fullScreens, 1);
    EXPECT_EQ(probe->backs, 0);
}

TEST_F(InputTest, DigitsOfTheMainRowAndOfTheKeypadAreTheSameCharacterKeys) {
    using engine::KeyPress;
    for (const SDL_Event& e : {key(SDLK_1), key(SDLK_KP_2), key(SDLK_4), key(SDLK_KP_4), key(SDLK_0), key(SDLK_KP_0)})
        router->handle(e);
    step();
    EXPECT_EQ(world.keysPressed(), (std::vector<KeyPress>{{KeyPress::Code::Char, '1'}, {KeyPress::Code::Char, '2'},
                                                          {KeyPress::Code::Char, '4'}, {KeyPress::Code::Char, '4'},
                                                          {KeyPress::Code::Char, '0'}, {KeyPress::Code::Char, '0'}}));
}

// Focus lost and minimised arrive as a pair, yet the object is paused once, and it resumes once
// after both restored and focus gained. Sound follows the minimised state alone, so the last focus
// loss leaves its list at two entries.
TEST_F(InputTest, LosingTheWindowPausesAndGettingItBackResumes) {
    router->handle(window(SDL_WINDOWEVENT_FOCUS_LOST));
    router->handle(window(SDL_WINDOWEVENT_MINIMIZED));  // still the same pause
    EXPECT_TRUE(router->paused());
    EXPECT_TRUE(router->minimised());
    EXPECT_TRUE(router->handle(window(SDL_WINDOWEVENT_RESTORED)));
    EXPECT_FALSE(router->minimised());
    router->handle(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(soundPauses, (std::vector<bool>{true, false})) << "sound stops only while minimised";
    router->handle(window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(soundPauses.size(), 2u) << "an unfocused window still plays";
}

TEST_F(InputTest, ATouchHeldWhenTheWindowGoesIsLifted) {
    router->handle(mouse(SDL_MOUSEBUTTONDOWN, 366, 288));
    step();
    // The release may never reach a window that has lost the focus, so the router ends the touch
    // itself. The object hears of it in the next step, and a release that still comes finds no
    // touch to end.
    router->handle(window(SDL_WINDOWEVENT_FOCUS_LOST));
    step();
    EXPECT_EQ(probe->ups, 1);
    EXPECT_FALSE(router->handle(mouse(SDL_MOUSEBUTTONUP, 366, 288))) << "already lifted";
}

TEST_F(InputTest, ClosingTheWindowAsksToQuit) {
    EXPECT_FALSE(router->quitAsked());
    SDL_Event e{};
    e.type = SDL_QUIT;
    router->handle(e);
    EXPECT_TRUE(router->quitAsked());
}

}  // namespace
#endif
