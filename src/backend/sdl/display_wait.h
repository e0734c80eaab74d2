#pragma once
// The loop's wait for input while the screen rests. SDL_WaitEventTimeout reads the display three times for one
// wait (before it looks at its queue, again as it starts waiting, and the frame after it reads once more),
// and on X each read is several system calls: at a dozen rests a second that was a third of the window's
// CPU on an unchanged board. On X this waits on the display's socket itself and leaves the one read to the
// frame that follows; elsewhere it is SDL_WaitEventTimeout.
#include <SDL.h>

namespace sdlwin {

class DisplayWait {
public:
    /// Finds the window's X display, when it has one.
    explicit DisplayWait(SDL_Window* window);
    /// Returns at the first input or after `ms`. True with `e` filled when an event was taken off SDL's queue
    /// (SDL's own wait, or one already queued); false when the next frame's read of the display gets what
    /// came, if anything.
    bool wait(int ms, SDL_Event& e);
    /// Whether the socket is waited on (an X display); otherwise SDL waits.
    bool onSocket() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    void* display_ = nullptr;
    int (*eventsQueued_)(void*, int) = nullptr;
    int (*flush_)(void*) = nullptr;
};

}  // namespace sdlwin
