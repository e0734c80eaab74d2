// Play in the window, one frame per call: events, the steps due, and a paint when the picture changed.
#include <thread>

#include "backend/sdl/window_modes.h"
#include "engine/frame_time.h"
#include "engine/world.h"

namespace sdlwin {

void sleepFor(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

PlayFrames::PlayFrames(WindowSession& session) : s_(session), last_(session.now()) {}

backend::NextFrame PlayFrames::next() const { return watching_ ? watching_->next() : next_; }

void PlayFrames::take(const SDL_Event& e) {
    if (watching_) {
        watching_->take(e);
        return;
    }
    if (e.type == SDL_WINDOWEVENT || e.type == SDL_APP_DIDENTERFOREGROUND) pacer_.paintWhole();
    if (s_.input().handle(e)) pacer_.inputCame();
}

void PlayFrames::stop() {
    s_.world().notifyQuit();  // the game saves; a second call after the game's own quit does nothing
    stopped_ = true;
}

bool PlayFrames::frame() {
    if (stopped_) return false;
    engine::World& w = s_.world();
    InputRouter& in = s_.input();
    next_ = {};
    if (watching_) {
        if (watching_->frame()) return true;
        const bool closed = watching_->closed();
        watching_.reset();
        watch_.reset();
        if (closed) {
            stop();
            return false;
        }
        // The player's game did not run while watching.
        last_ = s_.now();
        pacer_.forget();
        pacer_.paintWhole();
        return true;
    }
    if (away_) {
        // Back from minimised: the time away is not played (the application was paused), as on a phone.
        away_ = false;
        last_ = s_.now();
        pacer_.forget();
    }
    if (in.quitAsked() || w.quitRequested()) {
        stop();
        return false;
    }
    const WindowOptions& o = s_.options();
    if (auto watch = o.watch ? o.watch(w) : nullptr) {
        watch_ = std::move(watch);
        watching_ = std::make_unique<WatchFrames>(s_, *watch_);
        return frame();
    }
    if (in.minimised()) {
        // Nothing to show and nobody looking: nothing until the window comes back.
        away_ = true;
        next_ = {backend::NextFrame::Kind::Away, 0};
        return true;
    }
    // Every event gathered here waits in the world's queues and is handed over in the input phase of the
    // first step below, the same step the game's record gives it.
    takeEvents([this](const SDL_Event& e) { take(e); });
    if (in.quitAsked()) {
        stop();
        return false;
    }
    s_.updateScreen();
    const Clock::time_point now = s_.now();
    const int steps = pacer_.advance(std::chrono::duration<double>(now - last_).count());
    last_ = now;
    for (int i = 0; i < steps && !w.quitRequested(); i++) w.step(engine::kFixedStep);
    s_.audio().poll();
    if (w.quitRequested()) {
        stop();
        return false;
    }
    if (pacer_.mayPaint(steps)) {
        // Input came or the whole screen is due: this frame paints, and the list gives the print on its
        // walk. Otherwise the print alone tells whether anything moved (at rest, nothing).
        uint64_t print = 0;
        std::vector<backend::DrawItem> items;
        const bool listed = pacer_.paints(steps);
        if (listed) items = backend::buildDrawList(w, print);
        else print = backend::fingerprintOf(w);
        const backend::PlayPacer::Paint paint = pacer_.paint(print, steps);
        if (paint != backend::PlayPacer::Paint::None && !listed) items = backend::buildDrawList(w);
        if (paint != backend::PlayPacer::Paint::None) {
            if (!s_.firstFrameShown()) s_.mark("first step");
            if (s_.draw(items, paint == backend::PlayPacer::Paint::Changed)) {
                if (!s_.firstFrameShown()) s_.mark("first drawing");
                s_.present();
            }
        }
    }
    // The next step is due after what this frame took since the clock was read: with vsync the present above
    // has already waited for the display.
    next_ = pacer_.next(std::chrono::duration<double>(s_.now() - last_).count());
    return true;
}

int playInWindow(WindowSession& session) {
    session.world().loadSceneNow(0);
    session.mark("first scene");
    PlayFrames frames(session);
    runFrames(frames, session.displayWait());
    return 0;
}

}  // namespace sdlwin
