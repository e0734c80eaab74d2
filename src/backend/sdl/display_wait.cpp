#include "backend/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

namespace sdlwin {

DisplayWait::DisplayWait(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    // SDL loaded Xlib itself; the two calls are looked up in the library it loaded rather than linked, so the
    // game keeps no link to X of its own.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    eventsQueued_ = reinterpret_cast<int (*)(void*, int)>(dlsym(xlib, "XEventsQueued"));
    flush_ = reinterpret_cast<int (*)(void*)>(dlsym(xlib, "XFlush"));
    const auto connection = reinterpret_cast<int (*)(void*)>(dlsym(xlib, "XConnectionNumber"));
    dlclose(xlib);  // SDL holds it open
    if (!eventsQueued_ || !flush_ || !connection) return;
    display_ = info.info.x11.display;
    fd_ = connection(display_);
#else
    (void)window;
#endif
}

bool DisplayWait::wait(int ms, SDL_Event& e) {
    if (fd_ < 0) return SDL_WaitEventTimeout(&e, ms) != 0;
    // Something another thread pushed, or left by the last read of the display.
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
    // What the frame asked of the server goes out before the wait, and events Xlib already read off the socket
    // (a present waits for the server's reply, and events that came meanwhile are queued with it) would not
    // wake a wait on the socket.
    constexpr int kQueuedAlready = 0;
    flush_(display_);
    if (eventsQueued_(display_, kQueuedAlready) > 0) return false;
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, ms);  // a signal cuts it short: the frame's read of the display then turns it into SDL_QUIT
    return false;
}

}  // namespace sdlwin
