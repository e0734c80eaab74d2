#pragma once
// What every run mode of the window shares: SDL's video, the window, its renderer and font, the sound, and
// the game's world on its store, set up once (open) and torn down in the right order. The run modes
// (window_modes.h) drive it: playing, watching a record, a script shown in the window, a screenshot.
#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/sdl/display_wait.h"
#include "backend/sdl/input.h"
#include "backend/sdl/mixer_audio.h"
#include "backend/sdl/renderer.h"
#include "backend/sdl/window_app.h"
#include "backend/shared/draw_list.h"
#include "engine/world.h"

namespace sdlwin {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

/// Hands every waiting event to `take`, asking the window system once. SDL_PollEvent asks it at every
/// call, and on X11 each time is a read on the display's socket: two reads for one mouse move, where one
/// does.
template <class Take>
void takeEvents(Take&& take) {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) take(e);
}

/// A temporary folder for a screenshot or replay run's store, removed afterwards.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
};

class WindowSession {
public:
    WindowSession(const WindowOptions& o, const engine::SpriteArt& art, const engine::SoundClips& sounds,
                  const engine::SceneBuilder& scenes, const ScriptRunner& runner);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    /// Starts SDL, opens the window (hidden for a screenshot) and makes the world. 0, or the exit status
    /// after telling why on standard error.
    int open();

    const WindowOptions& options() const { return opt_; }
    bool screenshot() const { return shot_; }
    engine::World& world() { return *world_; }
    InputRouter& input() { return *input_; }
    MixerAudio& audio() { return *audio_; }
    SDL_Renderer* sdlRenderer() { return sdlRenderer_; }
    const ScriptRunner& scriptRunner() const { return runner_; }
    /// How the loop waits for input while the screen rests.
    DisplayWait& displayWait() { return *displayWait_; }

    /// The time the frames of play and watching go by: the steady clock, or a test's.
    Clock::time_point now() const { return clock_ ? clock_() : Clock::now(); }
    void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

    /// Start-up phases, for DF_TIMINGS=1.
    void mark(const char* what);
    bool firstFrameShown() const { return firstFrameShown_; }

    /// F11. Back from full screen the window takes its earlier size again itself: without a window manager
    /// that does full screen, SDL keeps the screen's size for it, and the game would draw for that size.
    void toggleFullScreen();
    /// The game's world and its input router take the window's size in pixels.
    void updateScreen();
    /// `world` takes the window's size, and `in` (when given) its pixel ratio.
    void fitScreen(engine::World& world, InputRouter* in);
    /// Paints the game's draw list; false when nothing needed painting.
    bool draw(const std::vector<backend::DrawItem>& items, bool partial = false);
    /// Paints the watch's worlds, back to front, at the window's size. With `print`, a partial paint is
    /// skipped (false) when the picture's fingerprint is the one there already (a paused or finished replay).
    bool drawWatch(Watch& watch, bool partial, uint64_t* print = nullptr);
    /// Shows what was painted. The first time, also opens the sound device (not for a screenshot).
    void present();
    /// One fixed frame for scripts. Input from the desktop is dropped: the script is the only player.
    void fixedStep(bool show);

private:
    void setIcon();
    /// Tells the renderer when a scene it drew from has been replaced (or another world is shown), so the
    /// textures only the gone scene used are freed.
    void noticeScenes(const std::vector<const engine::World*>& worlds);

    WindowOptions opt_;
    const engine::SpriteArt& art_;
    const engine::SoundClips& sounds_;
    engine::SceneBuilder scenes_;
    ScriptRunner runner_;
    bool shot_;
    bool timings_;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    TTF_Font* font_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<MixerAudio> audio_;
    std::unique_ptr<TempDir> temp_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<InputRouter> input_;
    std::vector<std::pair<const engine::World*, uint64_t>> scenesDrawn_;  ///< the worlds last drawn, with their scene loads
    std::unique_ptr<DisplayWait> displayWait_;

    std::function<Clock::time_point()> clock_;
    bool vsync_ = false;
    bool firstFrameShown_ = false;
    int windowedW_ = 0, windowedH_ = 0;  ///< the window's size before it went full screen
};

}  // namespace sdlwin
