#pragma once
// The window game: an SDL2 window, the renderer, input, sound and the main loop around one engine World. Its
// run modes, one file each, are in window_modes.h; what they share of SDL in window_session.h.
//
// The loop runs one frame at a time: events → the fixed 1/60 s steps that real time owes (at most a tenth of a
// second of them) → a paint when what is shown changed (backend/shared/play_pacer.h). Between frames it waits
// for the next step (vsync where the driver has it, a timed sleep otherwise); when nothing on screen has
// changed for half a second and no input came, it stops drawing and rests in the event queue, still
// stepping the world every few steps' time so delayed calls and routines keep their time.
//
// Input becomes the engine's: mouse and touch as touch down / move / up at world coordinates through the
// camera; Escape and the phone's back key as the back key; minimising or losing focus pauses the
// application and restoring resumes it; closing the window quits (the game saves) and ends the loop, as
// does the game asking to quit.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "backend/shared/watch.h"
#include "engine/sound_clips.h"
#include "engine/sprite_art.h"
#include "engine/world.h"

namespace sdlwin {

/// What the game shows in its place for a while (a record being watched): backend/shared/watch.h.
using Watch = backend::Watch;

struct WindowOptions {
    int width = 540;   ///< window size in screen points (portrait)
    int height = 960;
    /// Save a PNG of the window to this file after the script and `after` seconds, then exit.
    std::string screenshot;
    double after = 0;
    /// Commands run before the screenshot (or, without one, before play). The script starts the game
    /// itself (`start`), so it can prepare the store first.
    std::string script;
    /// Store file. Empty: the player's own store for play, a fresh temporary one for a screenshot.
    std::string store;
    /// Seed of the world's random source; 0 picks one from the clock (play) or 1 (screenshot).
    uint64_t seed = 0;
    /// Sprite of the art that the window shows as its icon; empty: the system's default.
    std::string icon;
    /// `--replay FILE`: a record to watch in place of play. The window's own world then runs on a temporary
    /// store and loads no scene; `watch` makes the watching, and the window closes when it is over.
    std::string replay;
    /// Asked before every frame of play (and once at the start with `replay`) whether the game wants
    /// something shown in its place; nullptr when not.
    std::function<std::unique_ptr<Watch>(engine::World& game)> watch;
};

/// Runs the script in `in` against the world; `stepFrame` runs one fixed 1/60 s frame of the window game.
/// Returns the exit status (0 when every command ran), writing errors to `err`. The script driver plugs
/// in here.
using ScriptRunner = std::function<int(engine::World& world, const std::function<void()>& stepFrame,
                                       std::istream& in, std::ostream& err)>;
/// Opens the window and plays, or makes the screenshot. Returns the process exit status. Sprites are drawn
/// by `art` and clips made by `sounds` (both must outlive the call); `registerScenes` registers the scenes
/// of the build on the new world. With DF_TIMINGS=1 in the environment, start-up and memory figures are
/// written to standard error.
int runWindow(const WindowOptions& options, const engine::SpriteArt& art, const engine::SoundClips& sounds,
              const engine::SceneBuilder& registerScenes, const ScriptRunner& runScript);

/// Parses the window options from the command line (after the program name). Returns false with a
/// message in `error` on a bad option.
/// Tells the player why the game will not start, in a message box of the desktop (nothing when there is no
/// display to show one on; the caller prints the reason on the terminal as well).
void showStartProblem(const std::string& title, const std::string& message);

bool parseWindowOptions(int argc, char** argv, WindowOptions& out, std::string& error);

}  // namespace sdlwin
