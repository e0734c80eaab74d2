// A script in the window: its commands shown as they run, at the fixed step, then the player takes over.
// The script driver runs the commands and asks for each frame itself (ScriptRunner's stepFrame).
#include <fstream>
#include <iostream>

#include "backend/sdl/window_modes.h"
#include "engine/world.h"

namespace sdlwin {

int runScript(WindowSession& session, bool show) {
    const WindowOptions& o = session.options();
    std::ifstream in(o.script);
    if (!in) {
        std::cerr << "dicefuse: cannot read the script " << o.script << "\n";
        return 2;
    }
    if (!session.scriptRunner()) {
        std::cerr << "dicefuse: this build cannot run scripts\n";
        return 2;
    }
    return session.scriptRunner()(session.world(), [&session, show] { session.fixedStep(show); }, in, std::cerr);
}

int scriptInWindow(WindowSession& session) {
    if (int rc = runScript(session, true); rc != 0) return rc;
    if (session.input().quitAsked() || session.world().quitRequested()) return 0;
    PlayFrames frames(session);
    runFrames(frames, session.displayWait());
    return 0;
}

}  // namespace sdlwin
