#include "backend/sdl/window_app.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "backend/sdl/draw_list.h"
#include "backend/sdl/fonts.h"
#include "backend/sdl/input.h"
#include "backend/sdl/mixer_audio.h"
#include "backend/sdl/png.h"
#include "backend/sdl/renderer.h"
#include "backend/sdl/step_clock.h"
#include "engine/frame_time.h"
#include "engine/world.h"

namespace sdlwin {
namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kProcessStart = Clock::now();  // as early as static start-up allows

constexpr int kStillStepsBeforeRest = 30;
// Five steps: a wait in the event queue never outlasts what StepClock lets one loop catch up.
constexpr int kRestWaitMs = 83;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

/// Sleeps until the next step is due. Not SDL_Delay: it counts whole milliseconds, so a wait cut down to
/// them woke the loop up to a millisecond early, and the loop then spun (reading the display's socket at
/// every turn) until the step was due.
void sleepFor(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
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

bool timingsWanted() {
    const char* v = std::getenv("DF_TIMINGS");
    return v && *v && std::strcmp(v, "0") != 0;
}

long peakResidentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

long long unixNanos() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/// Whether a graphics processor is there to render with. Linux shows one as a DRM render node; elsewhere
/// we cannot tell cheaply and let SDL pick.
bool haveGpu() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

/// Whether the video driver SDL settled on can show a window to a player. Without a display SDL falls back
/// to drivers that draw into memory ("offscreen", "dummy"): fine for a screenshot, or when someone asked for
/// one by name in SDL_VIDEODRIVER (the tests do), but a game played there shows nothing and never ends.
bool showsAWindow(const char* driver) {
    if (!driver) return false;
    const std::string d = driver;
    if (d != "offscreen" && d != "dummy") return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && strcasestr(asked, driver) != nullptr;
}

/// A temporary folder for a screenshot run's store, removed afterwards.
struct TempDir {
    std::string path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dicefuse-shot-XXXXXX").string();
        if (char* d = mkdtemp(tmpl.data())) path = d;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

class WindowGame {
public:
    WindowGame(const WindowOptions& o, const engine::SpriteArt& art, const engine::SoundClips& sounds,
               const engine::SceneBuilder& scenes, const ScriptRunner& runner)
        : opt_(o),
          art_(art),
          sounds_(sounds),
          scenes_(scenes),
          runner_(runner),
          shot_(!o.screenshot.empty()),
          timings_(timingsWanted()) {}

    ~WindowGame() {
        // The world goes first: its audio sources still talk to the mixer while they are destroyed.
        input_.reset();
        world_.reset();
        audio_.reset();
        renderer_.reset();
        if (font_) TTF_CloseFont(font_);
        if (TTF_WasInit()) TTF_Quit();
        if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
        if (timings_) std::cerr << "timing: peak resident memory " << peakResidentKb() << " kB\n";
    }

    int run() {
        if (int rc = init(); rc != 0) return rc;
        return shot_ ? screenshot() : play();
    }

private:
    /// Start-up phases, for DF_TIMINGS=1.
    void mark(const char* what) {
        if (timings_) std::cerr << "timing: " << what << " at " << secondsSince(kProcessStart) * 1000 << " ms\n";
    }

    int init() {
        mark("init");
        std::vector<std::string> tried;
        const std::string fontPath = findFont(tried);
        if (fontPath.empty()) {
            std::cerr << missingFontMessage(tried) << "\n";
            return 1;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        // Touches arrive as finger events; mouse events made up from them would count every touch twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        // The software renderer paints the window's own surface; without this SDL would put an OpenGL
        // texture behind that surface, loading a GL stack the software path does not need.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::cerr << "dicefuse: no display: cannot start the video system: " << SDL_GetError() << "\n";
            return 1;
        }
        if (!shot_ && !showsAWindow(SDL_GetCurrentVideoDriver())) {
            std::cerr << "dicefuse: no display: no screen to open the window on (SDL fell back to its \""
                      << SDL_GetCurrentVideoDriver()
                      << "\" video driver); run it on a desktop, set DISPLAY, or make a picture with --screenshot\n";
            return 1;
        }
        mark("video system");
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        flags |= shot_ ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
        window_ = SDL_CreateWindow("Dice Fuse", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt_.width, opt_.height,
                                   flags);
        if (!window_) {
            std::cerr << "dicefuse: cannot open a window: " << SDL_GetError() << "\n";
            return 1;
        }
        SDL_SetWindowMinimumSize(window_, 180, 320);
        if (!opt_.icon.empty()) setIcon();
        mark("window");
        // Hardware when there is one, software otherwise. SDL_RENDER_DRIVER in the environment pins one.
        // Without a GPU, "OpenGL" is Mesa drawing on the CPU: it starts several times slower and holds far more
        // memory, to draw what SDL's own software renderer draws as fast. So skip it (bench/window_start.sh
        // measures the start).
        if (std::getenv("SDL_RENDER_DRIVER") == nullptr && !haveGpu())
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdlRenderer_)
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdlRenderer_) {
            std::cerr << "dicefuse: cannot create a renderer: " << SDL_GetError() << "\n";
            return 1;
        }
        mark("renderer");
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdlRenderer_, &info);
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        if (TTF_Init() != 0) {
            std::cerr << "dicefuse: cannot start the font system: " << TTF_GetError() << "\n";
            return 1;
        }
        font_ = TTF_OpenFont(fontPath.c_str(), 32);
        if (!font_) {
            std::cerr << "dicefuse: cannot open the font " << fontPath << ": " << TTF_GetError() << "\n";
            return 1;
        }
        renderer_ = std::make_unique<Renderer>(sdlRenderer_, font_, art_);
        mark("font");

        world_ = std::make_unique<engine::World>();
        engine::World& w = *world_;
        w.log().setEcho(true);
        w.log().info(std::string("window: ") + info.name + " renderer" + (vsync_ ? " with vsync" : ""));
        // The sound device opens once the first frame is up (see present): the first screen needs no sound
        // before it is shown, and a loop asked for meanwhile starts when its clip is ready.
        audio_ = std::make_unique<MixerAudio>(w.log(), sounds_);
        if (shot_) audio_->tee(&w.recordedAudio());
        w.setAudio(audio_.get());

        std::string store = opt_.store;
        if (store.empty()) {
            if (shot_ || !opt_.replay.empty()) {
                temp_ = std::make_unique<TempDir>();
                store = temp_->path + "/store.sqlite";
            } else {
                store = engine::KeyValueStore::defaultPath();
            }
        }
        w.store().open(store);
        uint64_t seed = opt_.seed;
        if (seed == 0) seed = shot_ ? 1 : uint64_t(std::time(nullptr)) ^ uint64_t(SDL_GetPerformanceCounter());
        w.random().seed(seed);
        input_ = std::make_unique<InputRouter>(w);
        input_->onSoundPause = [this](bool paused) { audio_->pauseAll(paused); };
        input_->onFullScreen = [this] { toggleFullScreen(); };
        updateScreen();
        if (scenes_) scenes_(w);
        mark("world");
        return 0;
    }

    /// F11. Back from full screen the window takes its earlier size again itself: without a window manager
    /// that does full screen, SDL keeps the screen's size for it, and the game would draw for that size.
    void toggleFullScreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (!full) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            world_->log().info(std::string("window: cannot switch full screen: ") + SDL_GetError());
            return;
        }
        if (full && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    }

    /// The window's icon, drawn by the art like any sprite.
    void setIcon() {
        constexpr int kIconSide = 64;
        engine::Pixmap p = art_.draw(opt_.icon, kIconSide, kIconSide);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.rgba.data(), p.width, p.height, 32, p.width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        if (!s) return;  // the system's default icon then; nothing else depends on it
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
    }

    /// The screen the game sees is the renderer's output in pixels (more than the window's points on a
    /// high-density display).
    void updateScreen() { fitScreen(*world_, input_.get()); }

    void fitScreen(engine::World& w, InputRouter* in) {
        int pw = 0, ph = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
        SDL_GetWindowSize(window_, &ww, &wh);
        w.screen().width = std::max(pw, 1);
        w.screen().height = std::max(ph, 1);
        if (in) in->setPixelRatio(ww > 0 ? float(pw) / float(ww) : 1, wh > 0 ? float(ph) / float(wh) : 1);
    }

    /// Paints the items; `partial` lets the renderer repaint only what changed. False: nothing to show.
    bool draw(const std::vector<DrawItem>& items, bool partial = false) {
        return renderer_->draw(items, world_->camera().background, partial);
    }

    void present() {
        // The software renderer's picture is the window's surface: the window system needs only the regions
        // the last draw painted, not the whole window every frame. Should that be refused (a surface being
        // remade), the ordinary present hands over everything.
        const std::vector<SDL_Rect>& painted = renderer_->lastDamage();
        if (!renderer_->software() || painted.empty() || SDL_RenderFlush(sdlRenderer_) != 0 ||
            SDL_UpdateWindowSurfaceRects(window_, painted.data(), int(painted.size())) != 0)
            SDL_RenderPresent(sdlRenderer_);
        if (!firstFrameShown_) {
            firstFrameShown_ = true;
            if (timings_)
                std::cerr << "timing: first frame " << secondsSince(kProcessStart) * 1000 << " ms after start, at unix-ns "
                          << unixNanos() << "\n";
            // A screenshot run presents once, at its end: it records its sounds and never needs the device.
            if (!shot_) {
                audio_->open();
                mark("sound");
            }
        }
    }

    int play() {
        engine::World& w = *world_;
        if (!opt_.replay.empty()) {
            // Watching a record is all this window does: it closes when the watching is over.
            if (auto watch = opt_.watch ? opt_.watch(w) : nullptr) watchUntilOver(*watch);
            w.notifyQuit();
            return 0;
        }
        if (!opt_.script.empty()) {
            // A script first, shown as it runs at the fixed step; then the player takes over.
            if (int rc = runScript(true); rc != 0) return rc;
            if (input_->quitAsked() || w.quitRequested()) return 0;
        } else {
            w.loadSceneNow(0);
            mark("first scene");
        }
        Clock::time_point last = Clock::now();
        StepClock clock;
        clock.oweOneStep();
        uint64_t lastPrint = 0;
        int still = 0;          // steps in a row that changed nothing on screen
        bool forceDraw = true;  // the whole window must be painted (first frame, uncovered, resized)
        bool input = false;     // input waits in the world for the next step, and may change what is shown
        InputRouter& in = *input_;
        auto take = [&](const SDL_Event& e) {
            if (e.type == SDL_WINDOWEVENT || e.type == SDL_APP_DIDENTERFOREGROUND) forceDraw = true;
            input |= in.handle(e);
        };
        while (!in.quitAsked() && !w.quitRequested()) {
            if (auto watch = opt_.watch ? opt_.watch(w) : nullptr) {
                if (!watchUntilOver(*watch)) break;  // the window was closed while watching
                last = Clock::now();
                clock.reset();  // the player's game did not run while watching
                forceDraw = true;
                continue;
            }
            SDL_Event e;
            if (in.minimised()) {
                // Nothing to show and nobody looking: sleep until the window comes back. The time away is
                // not played (the application was paused), as on a phone.
                if (SDL_WaitEvent(&e)) take(e);
                last = Clock::now();
                clock.reset();
                continue;
            }
            // Every event gathered here waits in the world's queues and is handed over in the input phase of
            // the first step below, the same step the game's record gives it.
            takeEvents(take);
            if (in.quitAsked()) break;
            updateScreen();
            const Clock::time_point now = Clock::now();
            const int steps = clock.advance(std::chrono::duration<double>(now - last).count());
            last = now;
            for (int i = 0; i < steps && !w.quitRequested(); i++) w.step(engine::kFixedStep);
            audio_->poll();
            if (w.quitRequested()) break;
            if (steps > 0 || forceDraw) {
                const auto items = buildDrawList(w);
                const uint64_t print = fingerprint(items);
                if (print != lastPrint || (input && steps > 0) || forceDraw) {
                    still = 0;
                    if (!firstFrameShown_) mark("first step");
                    if (draw(items, !forceDraw)) {
                        if (!firstFrameShown_) mark("first drawing");
                        present();
                    }
                    lastPrint = print;
                    forceDraw = false;
                } else {
                    still += steps;
                }
                if (steps > 0) input = false;
            }
            if (still > kStillStepsBeforeRest) {
                // Nothing moves: rest in the event queue instead of spinning, wake on input. The rest is no
                // longer than the steps one loop may run, so waking steps all the time that went by.
                if (SDL_WaitEventTimeout(&e, kRestWaitMs)) take(e);
                continue;
            }
            // Wait for the next step, less the time this loop took since the clock was read: with vsync the
            // present above has already waited for the display.
            sleepFor(clock.untilNext() - secondsSince(last));
        }
        w.notifyQuit();  // the game saves; a second call after the game's own quit does nothing
        return 0;
    }

    /// Shows the watch until it is over (true) or the window is closed (false). Its own input router hands
    /// the player's input to the watch's world alone; the game's world waits as it is, neither stepped nor
    /// drawn. The watch's frames keep the same clock as play(): one frame() per 1/60 s of real time, the ones
    /// a late loop missed run before it draws, so a replay at 1x lasts what the game lasted.
    bool watchUntilOver(Watch& watch) {
        InputRouter in(watch.input());
        in.onSoundPause = [this](bool paused) { audio_->pauseAll(paused); };
        in.onFullScreen = [this] { toggleFullScreen(); };
        Clock::time_point last = Clock::now();
        StepClock clock;
        clock.oweOneStep();
        bool partial = false;
        uint64_t print = 0;
        while (!watch.over()) {
            SDL_Event e;
            if (in.minimised()) {
                if (SDL_WaitEvent(&e)) in.handle(e);
                partial = false;
                last = Clock::now();
                clock.reset();
                continue;
            }
            takeEvents([&](const SDL_Event& ev) {
                if (ev.type == SDL_WINDOWEVENT) partial = false;
                in.handle(ev);
            });
            if (in.quitAsked()) return false;
            fitScreen(watch.input(), &in);
            const Clock::time_point now = Clock::now();
            const int frames = clock.advance(std::chrono::duration<double>(now - last).count());
            last = now;
            for (int i = 0; i < frames && !watch.over(); i++) watch.frame();
            audio_->poll();
            if (frames > 0 && drawWatch(watch, partial, &print)) present();
            if (frames > 0) partial = true;
            sleepFor(clock.untilNext() - secondsSince(last));
        }
        return true;
    }

    /// Paints the watch's worlds, back to front, at the window's size. With `print`, a partial paint is
    /// skipped (false) when the picture's fingerprint is the one there already (a paused or finished replay).
    bool drawWatch(Watch& watch, bool partial, uint64_t* print = nullptr) {
        const std::vector<engine::World*> worlds = watch.shown();
        if (worlds.empty()) return false;
        std::vector<DrawItem> items;
        for (engine::World* w : worlds) {
            fitScreen(*w, nullptr);
            std::vector<DrawItem> more = buildDrawList(*w);
            items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        if (print) {
            const uint64_t now = fingerprint(items);
            if (partial && now == *print) return false;
            *print = now;
        }
        return renderer_->draw(items, worlds.front()->camera().background, partial);
    }

    /// One fixed frame for scripts. Input from the desktop is dropped: the script is the only player.
    void fixedStep(bool show) {
        takeEvents([this](const SDL_Event& e) {
            if (e.type == SDL_QUIT) {
                // Closing the window ends the script too: the game saves and the driver stops.
                input_->handle(e);
                world_->notifyQuit();
            }
        });
        updateScreen();
        world_->step(engine::kFixedStep);
        audio_->poll();
        if (show) {
            draw(buildDrawList(*world_));
            present();
            SDL_Delay(Uint32(engine::kFixedStep * 1000));
        }
    }

    int runScript(bool show) {
        std::ifstream in(opt_.script);
        if (!in) {
            std::cerr << "dicefuse: cannot read the script " << opt_.script << "\n";
            return 2;
        }
        if (!runner_) {
            std::cerr << "dicefuse: this build cannot run scripts\n";
            return 2;
        }
        return runner_(*world_, [this, show] { fixedStep(show); }, in, std::cerr);
    }

    int screenshot() {
        engine::World& w = *world_;
        const int frames = int(std::ceil(std::max(0.0, opt_.after) / engine::kFixedStep - 1e-6));
        std::unique_ptr<Watch> watch;
        if (!opt_.replay.empty()) {
            // A record watched for `after` seconds: one watch frame per 1/60 s.
            watch = opt_.watch ? opt_.watch(w) : nullptr;
            if (!watch) {
                std::cerr << "dicefuse: nothing to watch in " << opt_.replay << "\n";
                return 1;
            }
            for (int i = 0; i < frames && !watch->over(); i++) watch->frame();
            drawWatch(*watch, false);
        } else {
            if (!opt_.script.empty()) {
                if (int rc = runScript(false); rc != 0) return rc;
            } else {
                w.loadSceneNow(0);
            }
            for (int i = 0; i < frames && !w.quitRequested(); i++) fixedStep(false);
            draw(buildDrawList(w));
        }
        Image img;
        SDL_GetRendererOutputSize(sdlRenderer_, &img.width, &img.height);
        img.rgba.resize(size_t(img.width) * size_t(img.height) * 4);
        if (SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4) != 0) {
            std::cerr << "dicefuse: cannot read the window's pixels: " << SDL_GetError() << "\n";
            return 1;
        }
        present();
        for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the window is opaque
        std::string why;
        if (!writePng(opt_.screenshot, img, why)) {
            std::cerr << "dicefuse: " << why << "\n";
            return 1;
        }
        w.notifyQuit();
        return 0;
    }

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

    bool vsync_ = false;
    bool firstFrameShown_ = false;
    int windowedW_ = 0, windowedH_ = 0;  ///< the window's size before it went full screen
};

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
    WindowGame game(options, art, sounds, registerScenes, runScript);
    return game.run();
}

}  // namespace sdlwin
