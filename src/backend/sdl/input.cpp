#include "backend/sdl/input.h"

#include "engine/world.h"

namespace sdlwin {

engine::Vec3 InputRouter::toWorld(float px, float py) const {
    return w_.camera().screenToWorld(w_.screen(), px * ratioX_, py * ratioY_);
}

engine::Vec3 InputRouter::fingerPoint(const SDL_TouchFingerEvent& f) const {
    // Finger positions are fractions of the window, so they need no pixel ratio.
    return w_.camera().screenToWorld(w_.screen(), f.x * float(w_.screen().width), f.y * float(w_.screen().height));
}

void InputRouter::setPaused(bool paused) {
    // A finger or button still down when the app goes away would never be lifted: lift it where it is.
    if (paused && (mouseDown_ || fingerDown_)) {
        mouseDown_ = fingerDown_ = false;
        w_.touchUp(w_.pointer());
    }
    if (paused == paused_) return;
    paused_ = paused;
    w_.notifyPause(paused);
}

void InputRouter::setMinimised(bool minimised) {
    if (minimised == minimised_) return;
    minimised_ = minimised;
    if (onSoundPause) onSoundPause(minimised);
}

bool InputRouter::key(const SDL_KeyboardEvent& k) {
    using Code = engine::KeyPress::Code;
    const SDL_Keycode sym = k.keysym.sym;
    // Held arrows repeat, so the piece can be walked across the board; every other key acts once per press.
    const bool arrow = sym == SDLK_LEFT || sym == SDLK_RIGHT || sym == SDLK_UP || sym == SDLK_DOWN;
    if (k.repeat && !arrow) return false;
    if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
        w_.pressBack();
        return true;
    }
    if (sym == SDLK_F11) {
        if (onFullScreen) onFullScreen();
        return true;
    }
    engine::KeyPress press;
    if (sym == SDLK_LEFT) press.code = Code::Left;
    else if (sym == SDLK_RIGHT) press.code = Code::Right;
    else if (sym == SDLK_UP) press.code = Code::Up;
    else if (sym == SDLK_DOWN) press.code = Code::Down;
    else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) press.code = Code::Enter;
    // Tab walks the buttons forward; Shift+Tab has no backward walk of its own (Left is that).
    else if (sym == SDLK_TAB && !(k.keysym.mod & KMOD_SHIFT)) press.ch = '\t';
    // '?' is Shift and '/' on most layouts; the key code names the unshifted key.
    else if (sym == SDLK_QUESTION || (sym == SDLK_SLASH && (k.keysym.mod & KMOD_SHIFT))) press.ch = '?';
    else if (sym == SDLK_SPACE || (sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)) press.ch = char(sym);
    // The keypad's digits are the same digits (a watched record's 1, 2 and 4 speeds).
    else if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) press.ch = char('1' + (sym - SDLK_KP_1));
    else if (sym == SDLK_KP_0) press.ch = '0';
    else return false;
    // What a key does is the world's to decide, and it shows only through the world: the loop's check of
    // the draw list sees it, so the key itself asks for no repaint.
    w_.pressKey(press);
    return false;
}

bool InputRouter::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit_ = true;
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
            setPaused(true);
            setMinimised(true);
            return false;
        case SDL_APP_DIDENTERFOREGROUND:
            setMinimised(false);
            setPaused(false);
            return true;

        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also report themselves as a mouse; those copies are ignored (fingers count).
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerDown_ || mouseDown_)
                return false;
            mouseDown_ = true;
            w_.touchDown(toWorld(float(e.button.x), float(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
            w_.touchMove(toWorld(float(e.motion.x), float(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return false;
            mouseDown_ = false;
            w_.touchUp(toWorld(float(e.button.x), float(e.button.y)));
            return true;

        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // The wheel scrolls whatever is under the mouse; the event has no position of its own in every
            // SDL we build with, so it is read from the mouse.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            const float notches = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
            if (notches == 0) return false;
            w_.wheel(toWorld(float(x), float(y)), notches);
            return true;
        }

        case SDL_FINGERDOWN:
            // One finger plays; others are ignored until it lifts.
            if (fingerDown_ || mouseDown_) return false;
            fingerDown_ = true;
            finger_ = e.tfinger.fingerId;
            w_.touchDown(fingerPoint(e.tfinger));
            return true;
        case SDL_FINGERMOTION:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) return false;
            w_.touchMove(fingerPoint(e.tfinger));
            return true;
        case SDL_FINGERUP:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) return false;
            fingerDown_ = false;
            w_.touchUp(fingerPoint(e.tfinger));
            return true;

        case SDL_KEYDOWN:
            return key(e.key);

        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    setPaused(true);
                    setMinimised(true);
                    return false;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    setMinimised(false);
                    setPaused(false);
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    setPaused(true);
                    return false;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    setPaused(false);
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_EXPOSED:
                    return true;
                case SDL_WINDOWEVENT_CLOSE:
                    // The window manager's close. SDL follows it with SDL_QUIT only while it thinks this was
                    // its last window and SDL_QUIT_ON_LAST_WINDOW_CLOSE (a hint the environment can set) is
                    // on; otherwise this is all that comes, and waiting for SDL_QUIT would ignore the close.
                    quit_ = true;
                    return false;
                default:
                    return false;
            }
        default:
            return false;
    }
}

}  // namespace sdlwin
