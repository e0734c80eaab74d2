#include "backend/sdl/window_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "backend/sdl/fonts.h"
#include "engine/frame_time.h"

namespace sdlwin {
namespace {

const Clock::time_point kProcessStart = Clock::now();  // as early as static start-up allows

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

}  // namespace

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dicefuse-shot-XXXXXX").string();
    if (char* d = mkdtemp(tmpl.data())) path = d;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

WindowSession::WindowSession(const WindowOptions& o, const engine::SpriteArt& art, const engine::SoundClips& sounds,
                             const engine::SceneBuilder& scenes, const ScriptRunner& runner)
    : opt_(o),
      art_(art),
      sounds_(sounds),
      scenes_(scenes),
      runner_(runner),
      shot_(!o.screenshot.empty()),
      timings_(timingsWanted()) {}

WindowSession::~WindowSession() {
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

void WindowSession::mark(const char* what) {
    if (timings_) std::cerr << "timing: " << what << " at " << secondsSince(kProcessStart) * 1000 << " ms\n";
}

int WindowSession::open() {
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
    displayWait_ = std::make_unique<DisplayWait>(window_);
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

void WindowSession::toggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        world_->log().info(std::string("window: cannot switch full screen: ") + SDL_GetError());
        return;
    }
    if (full && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
}

/// The window's icon, drawn by the art like any sprite.
void WindowSession::setIcon() {
    constexpr int kIconSide = 64;
    engine::Pixmap p = art_.draw(opt_.icon, kIconSide, kIconSide);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.rgba.data(), p.width, p.height, 32, p.width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return;  // the system's default icon then; nothing else depends on it
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

// The screen the game sees is the renderer's output in pixels (more than the window's points on a
// high-density display).
void WindowSession::updateScreen() { fitScreen(*world_, input_.get()); }

void WindowSession::fitScreen(engine::World& w, InputRouter* in) {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    w.resizeScreen(std::max(pw, 1), std::max(ph, 1));
    if (in) in->setPixelRatio(ww > 0 ? float(pw) / float(ww) : 1, wh > 0 ? float(ph) / float(wh) : 1);
}

void WindowSession::noticeScenes(const std::vector<const engine::World*>& worlds) {
    std::vector<std::pair<const engine::World*, uint64_t>> now;
    for (const engine::World* w : worlds) now.emplace_back(w, w->sceneLoads());
    if (now != scenesDrawn_) renderer_->sceneChanged();
    scenesDrawn_ = std::move(now);
}

bool WindowSession::draw(const std::vector<backend::DrawItem>& items, bool partial) {
    noticeScenes({world_.get()});
    return renderer_->draw(items, world_->camera().background, partial);
}

bool WindowSession::drawWatch(Watch& watch, bool partial, uint64_t* print) {
    const std::vector<engine::World*> worlds = watch.shown();
    if (worlds.empty()) return false;
    std::vector<backend::DrawItem> items;
    for (engine::World* w : worlds) {
        fitScreen(*w, nullptr);
        std::vector<backend::DrawItem> more = backend::buildDrawList(*w);
        items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    noticeScenes({worlds.begin(), worlds.end()});
    if (print) {
        const uint64_t now = backend::fingerprint(items);
        if (partial && now == *print) return false;
        *print = now;
    }
    return renderer_->draw(items, worlds.front()->camera().background, partial);
}

void WindowSession::present() {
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

void WindowSession::fixedStep(bool show) {
    takeEvents([this](const SDL_Event& e) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            // Closing the window ends the script too: the game saves and the driver stops.
            input_->handle(e);
            world_->notifyQuit();
        }
    });
    updateScreen();
    world_->step(engine::kFixedStep);
    audio_->poll();
    if (show) {
        draw(backend::buildDrawList(*world_));
        present();
        SDL_Delay(Uint32(engine::kFixedStep * 1000));
    }
}

}  // namespace sdlwin
