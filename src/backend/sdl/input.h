#pragma once
// Desktop and phone events turned into the engine's: the mouse's left button and one finger as touch
// down / move / up at world coordinates (through the camera), the mouse wheel as the engine's wheel at the
// mouse, Escape and the phone's back key as the back
// key, the arrows, Enter, Space, letters and '?' as key presses (F11 asks the window to go full screen),
// minimising, hiding or losing focus as the application pausing and coming back as it resuming, and
// closing the window as quitting. The world decides what the touches mean; this only translates.
#include <SDL.h>

#include <functional>

#include "engine/math.h"

namespace engine {
class World;
}

namespace sdlwin {

class InputRouter {
public:
    explicit InputRouter(engine::World& world) : w_(world) {}

    /// Output pixels per window point (2 on a typical high-density display): mouse events come in points.
    void setPixelRatio(float x, float y) { ratioX_ = x, ratioY_ = y; }

    /// Handles one event. Returns true when it may change what is shown (touch input, the back key, a window
    /// uncovered); other key presses go to the world, which shows whatever they change itself.
    bool handle(const SDL_Event& e);

    /// The window was closed (or the system ends the app): the loop should notify quit and stop.
    bool quitAsked() const { return quit_; }
    /// Minimised or hidden: nothing is shown, the loop may sleep until an event.
    bool minimised() const { return minimised_; }
    bool paused() const { return paused_; }

    /// Called when sound should stop or go on with the application (minimised, backgrounded, restored).
    std::function<void(bool paused)> onSoundPause;
    /// Called on F11: the window switches between full screen and a window.
    std::function<void()> onFullScreen;

private:
    bool key(const SDL_KeyboardEvent& k);
    engine::Vec3 toWorld(float px, float py) const;
    engine::Vec3 fingerPoint(const SDL_TouchFingerEvent& f) const;
    void setPaused(bool paused);
    void setMinimised(bool minimised);

    engine::World& w_;
    float ratioX_ = 1, ratioY_ = 1;
    bool quit_ = false;
    bool paused_ = false;
    bool minimised_ = false;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
};

}  // namespace sdlwin
