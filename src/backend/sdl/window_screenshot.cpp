// A screenshot: the script (or the first scene), or a record being watched, for `after` seconds at the fixed
// step, then the window's pixels as a PNG. The window stays hidden and the sound device closed.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "backend/sdl/window_modes.h"
#include "backend/shared/png.h"
#include "engine/frame_time.h"
#include "engine/world.h"

namespace sdlwin {

int screenshotOfWindow(WindowSession& session) {
    const WindowOptions& o = session.options();
    engine::World& w = session.world();
    const int frames = int(std::ceil(std::max(0.0, o.after) / engine::kFixedStep - 1e-6));
    std::unique_ptr<Watch> watch;
    if (!o.replay.empty()) {
        // A record watched for `after` seconds: one watch frame per 1/60 s.
        watch = o.watch ? o.watch(w) : nullptr;
        if (!watch) {
            std::cerr << "dicefuse: nothing to watch in " << o.replay << "\n";
            return 1;
        }
        for (int i = 0; i < frames && !watch->over(); i++) watch->frame();
        session.drawWatch(*watch, false);
    } else {
        if (!o.script.empty()) {
            if (int rc = runScript(session, false); rc != 0) return rc;
        } else {
            w.loadSceneNow(0);
        }
        for (int i = 0; i < frames && !w.quitRequested(); i++) session.fixedStep(false);
        session.draw(backend::buildDrawList(w));
    }
    backend::Image img;
    SDL_Renderer* renderer = session.sdlRenderer();
    SDL_GetRendererOutputSize(renderer, &img.width, &img.height);
    img.rgba.resize(size_t(img.width) * size_t(img.height) * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4) != 0) {
        std::cerr << "dicefuse: cannot read the window's pixels: " << SDL_GetError() << "\n";
        return 1;
    }
    session.present();
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the window is opaque
    std::string why;
    if (!backend::writePng(o.screenshot, img, why)) {
        std::cerr << "dicefuse: " << why << "\n";
        return 1;
    }
    w.notifyQuit();
    return 0;
}

}  // namespace sdlwin
