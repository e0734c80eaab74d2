// The replay viewer: a watch (a record being watched) shown in place of the game, one frame per call.
#include "engine/world.h"
#include "backend/sdl/window_modes.h"

namespace sdlwin {

WatchFrames::WatchFrames(WindowSession& session, Watch& watch)
    : s_(session), watch_(watch), in_(watch.input()), last_(session.now()) {
    in_.onSoundPause = [&session](bool paused) { session.audio().pauseAll(paused); };
    in_.onFullScreen = [&session] { session.toggleFullScreen(); };
    clock_.oweOneStep();
}

void WatchFrames::take(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) partial_ = false;
    in_.handle(e);
}

bool WatchFrames::frame() {
    if (away_) {
        // Back from minimised: the screen is painted anew, and the time away is not watched.
        away_ = false;
        partial_ = false;
        last_ = s_.now();
        clock_.reset();
    }
    if (watch_.over()) return false;
    if (in_.minimised()) {
        away_ = true;
        next_ = {backend::NextFrame::Kind::Away, 0};
        return true;
    }
    takeEvents([this](const SDL_Event& e) { take(e); });
    if (in_.quitAsked()) {
        closed_ = true;
        return false;
    }
    s_.fitScreen(watch_.input(), &in_);
    const Clock::time_point now = s_.now();
    const int frames = clock_.advance(std::chrono::duration<double>(now - last_).count());
    last_ = now;
    for (int i = 0; i < frames && !watch_.over(); i++) watch_.frame();
    s_.audio().poll();
    if (frames > 0 && s_.drawWatch(watch_, partial_, &print_)) s_.present();
    if (frames > 0) partial_ = true;
    const double spent = std::chrono::duration<double>(s_.now() - last_).count();
    next_ = {backend::NextFrame::Kind::Sleep, clock_.untilNext() - spent};
    return true;
}

int watchInWindow(WindowSession& session) {
    engine::World& w = session.world();
    const WindowOptions& o = session.options();
    // Watching a record is all this window does: it closes when the watching is over.
    if (auto watch = o.watch ? o.watch(w) : nullptr) {
        WatchFrames frames(session, *watch);
        runFrames(frames, session.displayWait());
    }
    w.notifyQuit();
    return 0;
}

}  // namespace sdlwin
