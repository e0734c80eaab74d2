// The window's command-line options, and the choice of run mode (window_modes.h).
#include "backend/sdl/window_app.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "backend/sdl/window_modes.h"
#include "backend/sdl/window_session.h"

namespace sdlwin {
namespace {

bool number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && end != text && *end == '\0' && std::isfinite(out);
}

}  // namespace

void showStartProblem(const std::string& title, const std::string& message) {
    // Needs no SDL_Init: SDL asks the desktop's dialog helper (zenity) or the display. With neither there is
    // nothing to show it on, and the terminal line the caller printed says it all.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), message.c_str(), nullptr) != 0)
        std::cerr << "dicefuse: could not show a message box either: " << SDL_GetError() << "\n";
}

bool parseWindowOptions(int argc, char** argv, WindowOptions& o, std::string& error) {
    for (int i = 0; i < argc; i++) {
        const std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = a + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--screenshot") {
            const char* v = value("a file name");
            if (!v) return false;
            o.screenshot = v;
        } else if (a == "--after") {
            const char* v = value("a number of seconds");
            double d = 0;
            if (!v) return false;
            if (!number(v, d) || d < 0 || d > 3600) return error = "--after needs seconds from 0 to 3600", false;
            o.after = d;
        } else if (a == "--script") {
            const char* v = value("a file name");
            if (!v) return false;
            o.script = v;
        } else if (a == "--replay") {
            const char* v = value("a record file");
            if (!v) return false;
            o.replay = v;
        } else if (a == "--store") {
            const char* v = value("a file name");
            if (!v) return false;
            o.store = v;
        } else if (a == "--seed") {
            const char* v = value("a number");
            double d = 0;
            if (!v) return false;
            if (!number(v, d) || d < 1 || d != std::floor(d) || d > 9e15) return error = "--seed needs a whole number from 1", false;
            o.seed = uint64_t(d);
        } else if (a == "--size") {
            const char* v = value("WIDTHxHEIGHT");
            if (!v) return false;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 90 || h < 160 || w > 8192 ||
                h > 8192)
                return error = "--size needs WIDTHxHEIGHT, a width from 90 to 8192 and a height from 160 to 8192, for "
                              "example 540x960",
                       false;
            o.width = w, o.height = h;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    if (o.screenshot.empty() && o.after > 0) return error = "--after goes with --screenshot", false;
    if (!o.replay.empty() && !o.script.empty()) return error = "--replay plays a record, not a script", false;
    // Watching never opens the player's store (a running game may hold it): the replay brings its own.
    if (!o.replay.empty() && !o.store.empty()) return error = "--replay opens no store", false;
    return true;
}

int runWindow(const WindowOptions& options, const engine::SpriteArt& art, const engine::SoundClips& sounds,
              const engine::SceneBuilder& registerScenes, const ScriptRunner& runScript) {
#ifdef __GLIBC__
    // Pictures are rasterised in buffers of megabytes that live for a moment. glibc would raise its mmap
    // threshold after the first one is freed and serve the rest from the heap, which then stays as big
    // as its worst moment; a fixed threshold hands such buffers back to the system when they go.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    WindowSession session(options, art, sounds, registerScenes, runScript);
    if (int rc = session.open(); rc != 0) return rc;
    if (session.screenshot()) return screenshotOfWindow(session);
    if (!options.replay.empty()) return watchInWindow(session);
    if (!options.script.empty()) return scriptInWindow(session);
    return playInWindow(session);
}

}  // namespace sdlwin
