#pragma once
// The window game: an SDL2 window, the renderer, input, sound and the main loop around one engine World.
//
// The loop: events → one World step with the measured frame time (clamped to 0.1 s) → draw. Frames are
// paced to 60 a second (vsync where the driver has it, a timed wait otherwise); when nothing on screen
// has changed for half a second and no input came, the loop stops drawing and sleeps in the event queue,
// still stepping the world ten times a second so delayed calls and routines keep their time.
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

#include "engine/sound_clips.h"
#include "engine/sprite_art.h"
#include "engine/world.h"

namespace sdlwin {

/// Something the window shows in place of the game for a while, on worlds of its own (a record being
/// watched): meanwhile the game's world is neither stepped nor drawn and gets none of the player's input.
class Watch {
public:
    virtual ~Watch() = default;
    /// The world that takes the player's input.
    virtual engine::World& input() = 0;
    /// The worlds drawn, back to front; the first one's camera background fills the window. The window gives
    /// each its own screen size before it draws them.
    virtual std::vector<engine::World*> shown() = 0;
    /// One drawn frame (the watch steps its worlds itself).
    virtual void frame() = 0;
    /// True once it is over: the window goes back to the game, or with `replay` closes.
    virtual bool over() = 0;
};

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
