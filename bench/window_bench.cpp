// The window build's costs, on SDL's software renderer (what a machine without a GPU draws with; the
// offscreen video driver needs no display):
//  - BM_WindowStartToScreenshot: a whole `dicefuse --screenshot` run in-process, from SDL start-up through
//    the first scene and its first frame to the PNG file, then shut-down (a screenshot run opens no sound
//    device). So it bounds the start-up to first frame from above;
//    "peak_rss_kB" is the process's peak so far.
//    The cold start of the real binary, exec and dynamic linking included, is measured by
//    bench/window_start.sh.
//  - BM_BoardFrame: one frame of a board in mid-game (7 x 7, dice and glowing sevens): the draw list, and
//    painting it whole (arg 0) or only where it changed (arg 1, what the window does every frame).
//  - BM_DragFrame: one frame of the window while a piece is dragged over that board (a finger move, the
//    world's step, the draw list and a partial paint), at 540 x 960; "paint_us" is the part of it spent
//    painting (SDL's blits), so the frame less that is the share the game's own code takes.
//  - BM_Rasterise: the procedural art of the largest and most common sprites at their shown size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/script_driver.h"
#include "backend/headless/headless_runtime.h"
#include "backend/shared/draw_list.h"
#include "backend/sdl/fonts.h"
#include "backend/sdl/renderer.h"
#include "backend/sdl/window_app.h"
#include "scenes/art.h"
#include "scenes/scenes.h"
#include "scenes/sound_synth.h"
#include "scenes/settings.h"

namespace {

long peakRssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void drivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
}

void BM_WindowStartToScreenshot(benchmark::State& state) {
    drivers();
    const auto png = std::filesystem::temp_directory_path() / ("dicefuse-bench-" + std::to_string(getpid()) + ".png");
    const scenes::art::ProceduralArt art;
    const scenes::sound::SynthesizedClips sounds;
    for (auto _ : state) {
        sdlwin::WindowOptions o;
        o.screenshot = png.string();
        if (sdlwin::runWindow(o, art, sounds, registerScenes, {}) != 0)
            state.SkipWithError("the screenshot run failed");
    }
    std::filesystem::remove(png);
    state.counters["peak_rss_kB"] = double(peakRssKb());
}
BENCHMARK(BM_WindowStartToScreenshot)->Unit(benchmark::kMillisecond)->Iterations(10);

const char* kMidGame = R"(seed 5
start
advance 1
mode 1
load GamePlay
advance 1
place 0 1
place 1 1
place 7 2
place 8 2
place 14 3
place 15 3
place 20 5
place 27 6
place 30 7
place 44 7
place 5 4
place 11 4
piece 1
drop 2
advance 3
)";

void BM_BoardFrame(benchmark::State& state) {
    const bool partial = state.range(0) != 0;
    engine::HeadlessRuntime rt("", 5);
    registerScenes(rt.world());
    rt.world().screen().width = 540;
    rt.world().screen().height = 960;
    std::ostringstream out, err;
    app::ScriptDriver driver(rt.world(), [&rt] { rt.step(); }, out);
    std::istringstream script(kMidGame);
    if (driver.run(script, err) != 0) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    TTF_Init();
    std::vector<std::string> tried;
    TTF_Font* font = TTF_OpenFont(sdlwin::findFont(tried).c_str(), 32);
    {
        const scenes::art::ProceduralArt art;
        sdlwin::Renderer renderer(sdl, font, art);
        renderer.draw(backend::buildDrawList(rt.world()), rt.world().camera().background);
        for (auto _ : state) {
            rt.step();  // the sevens' glow moves on
            const auto items = backend::buildDrawList(rt.world());
            renderer.draw(items, rt.world().camera().background, partial);
        }
    }
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_BoardFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DragFrame(benchmark::State& state) {
    engine::HeadlessRuntime rt("", 5);
    registerScenes(rt.world());
    rt.world().screen().width = 540;
    rt.world().screen().height = 960;
    std::ostringstream out, err;
    app::ScriptDriver driver(rt.world(), [&rt] { rt.step(); }, out);
    std::istringstream script(kMidGame);
    if (driver.run(script, err) != 0) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    // A window's software renderer with batching on: SDL then queues what the frame draws and blits it at
    // the flush, which tells SDL's share of the frame from ours.
    drivers();
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!sdl) {
        state.SkipWithError("no software renderer");
        return;
    }
    TTF_Init();
    std::vector<std::string> tried;
    TTF_Font* font = TTF_OpenFont(sdlwin::findFont(tried).c_str(), 32);
    {
        const scenes::art::ProceduralArt art;
        sdlwin::Renderer renderer(sdl, font, art);
        // The finger takes the piece at the holder and wanders over the board's lower rows and back.
        const engine::Vec3 from{0, -3.85f, 0};
        rt.world().touchDown(from);
        rt.step();
        renderer.draw(backend::buildDrawList(rt.world()), rt.world().camera().background);
        SDL_RenderFlush(sdl);
        int i = 0;
        double paint = 0;
        for (auto _ : state) {
            const float t = float(i++ % 240) / 240.0f * 6.2831853f;
            rt.world().touchMove({from.x + 1.5f * std::sin(t), from.y + 1.2f * (1 - std::cos(t)), 0});
            rt.step();
            const auto items = backend::buildDrawList(rt.world());
            renderer.draw(items, rt.world().camera().background, true);
            // SDL queues the drawing and carries it out at a flush: that part is SDL's own.
            const auto p0 = std::chrono::steady_clock::now();
            SDL_RenderFlush(sdl);
            paint += std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
        }
        state.counters["paint_us"] = benchmark::Counter(paint * 1e6, benchmark::Counter::kAvgIterations);
    }
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

void BM_Rasterise(benchmark::State& state) {
    struct Case {
        const char* id;
        int w, h;
    };
    static const Case cases[] = {{"theme.bg.0", 576, 1027}, {"theme.circle.0", 528, 528}, {"panel", 442, 538},
                                 {"die.4", 67, 67},          {"cell", 74, 74}};
    const Case& c = cases[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(scenes::art::draw(c.id, c.w, c.h));
    state.SetLabel(c.id);
}
BENCHMARK(BM_Rasterise)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
