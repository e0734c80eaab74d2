#pragma once
// The window's run modes, on an opened WindowSession, one file each:
//   window_play.cpp        the player's game, from its first scene
//   window_watch.cpp       the replay viewer (--replay), and any watch the game asks for during play
//   window_screenshot.cpp  --screenshot, of the game or of a record being watched
//   window_script.cpp      --script shown in the window at the fixed step, then the player's game
//
// Play and watching run one frame per call (frame() returns whether to go on) and say what should come
// before the next one (next()); the desktop loop here does that waiting in SDL's event queue, where a
// browser's animation-frame callback would simply be called again.
#include <SDL.h>

#include <cmath>
#include <memory>

#include "backend/sdl/display_wait.h"
#include "backend/sdl/input.h"
#include "backend/sdl/window_session.h"
#include "backend/shared/play_pacer.h"
#include "backend/shared/step_clock.h"

namespace sdlwin {

/// Shows a watch until it is over or the window is closed. Its own input router hands the player's input to
/// the watch's world alone; the game's world waits as it is, neither stepped nor drawn. The watch's frames
/// keep the same clock as play: one frame() of the watch per 1/60 s of real time, the ones a late frame
/// missed run before it draws, so a replay at 1x lasts what the game lasted.
class WatchFrames {
public:
    WatchFrames(WindowSession& session, Watch& watch);
    /// One frame; false once the watch is over or the window was closed (closed() tells which).
    bool frame();
    /// What comes before the next frame.
    backend::NextFrame next() const { return next_; }
    /// An event taken while waiting for the next frame.
    void take(const SDL_Event& e);
    bool closed() const { return closed_; }

private:
    WindowSession& s_;
    Watch& watch_;
    InputRouter in_;
    Clock::time_point last_;
    backend::StepClock clock_;
    backend::NextFrame next_;
    bool away_ = false;     ///< the last frame found the window minimised
    bool partial_ = false;  ///< the screen holds the watch's last picture
    uint64_t print_ = 0;
    bool closed_ = false;
};

/// The player's game, and whatever the game asks to show in its place meanwhile (options().watch).
class PlayFrames {
public:
    /// The game's first scene is loaded (or a script has run) already.
    explicit PlayFrames(WindowSession& session);
    /// One frame; false once the game is over (the window closed or the game quit; the game has saved).
    bool frame();
    backend::NextFrame next() const;
    void take(const SDL_Event& e);

private:
    void stop();

    WindowSession& s_;
    Clock::time_point last_;
    backend::PlayPacer pacer_;
    backend::NextFrame next_;
    bool away_ = false;  ///< the last frame found the window minimised
    std::unique_ptr<Watch> watch_;
    std::unique_ptr<WatchFrames> watching_;
    bool stopped_ = false;
};

/// Sleeps until the next step is due. Not SDL_Delay: it counts whole milliseconds, so a wait cut down to
/// them woke the loop up to a millisecond early, and the loop then spun (reading the display's socket at
/// every turn) until the step was due.
void sleepFor(double seconds);

/// The desktop's frame loop: runs `frames` (PlayFrames, WatchFrames) frame after frame, between them
/// waiting as it asks, in SDL's event queue when it waits for input (the event that ends the wait is
/// handed to it).
template <class Frames>
void runFrames(Frames& frames, DisplayWait& display) {
    while (frames.frame()) {
        const backend::NextFrame next = frames.next();
        SDL_Event e;
        switch (next.kind) {
            case backend::NextFrame::Kind::Now: break;
            case backend::NextFrame::Kind::Sleep: sleepFor(next.seconds); break;
            case backend::NextFrame::Kind::Rest:
                if (display.wait(int(std::lround(next.seconds * 1000)), e)) frames.take(e);
                break;
            case backend::NextFrame::Kind::Away:
                if (SDL_WaitEvent(&e)) frames.take(e);
                break;
        }
    }
}

/// Plays in the window until the game is over. Returns the exit status.
int playInWindow(WindowSession& session);
/// --replay: watches the record until it is over or the window is closed, then closes.
int watchInWindow(WindowSession& session);
/// --script in the window: the script shown as it runs, then play.
int scriptInWindow(WindowSession& session);
/// --screenshot: the script (or the first scene) or the record, `after` seconds, then a PNG of the window.
int screenshotOfWindow(WindowSession& session);

/// Runs the options' script on the session's world; `show` paints every step and keeps its pace.
int runScript(WindowSession& session, bool show);

}  // namespace sdlwin
