#include "backend/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/shared/draw_list.h"
#include "backend/shared/play_pacer.h"
#include "backend/shared/text_layout.h"
#include "backend/shared/texture_keys.h"
#include "engine/audio.h"
#include "engine/frame_time.h"
#include "engine/store.h"

// The page's side of drawing, sound and storage lives in page.pre.js (Module.dfPage); these only hand over.
// clang-format off
EM_JS(int, df_js_width, (), { return Module.dfPage.width(); });
EM_JS(int, df_js_height, (), { return Module.dfPage.height(); });
EM_JS(void, df_js_begin, (double r, double g, double b), { Module.dfPage.begin(r, g, b); });
EM_JS(void, df_js_end, (), { Module.dfPage.end(); });
EM_JS(int, df_js_picture, (const uint8_t* rgba, int w, int h), { return Module.dfPage.picture(rgba, w, h); });
EM_JS(int, df_js_text, (const char* lines, int px, int lineSkip, int w, int h, int align, double r, double g, double b),
      { return Module.dfPage.text(UTF8ToString(lines), px, lineSkip, w, h, align, r, g, b); });
EM_JS(double, df_js_measure, (const char* text, int px), { return Module.dfPage.measure(UTF8ToString(text), px); });
EM_JS(void, df_js_forget, (int handle), { Module.dfPage.forget(handle); });
EM_JS(void, df_js_draw, (int handle, double x, double y, double w, double h, double px, double py, double angle,
                         int flipX, int flipY, double alpha, int clipped, double clx, double cly, double clw, double clh),
      { Module.dfPage.draw(handle, x, y, w, h, px, py, angle, flipX, flipY, alpha, clipped, clx, cly, clw, clh); });
EM_JS(void, df_js_fill, (double r, double g, double b, double a, double cx, double cy, double w, double h, double angle,
                         int clipped, double clx, double cly, double clw, double clh),
      { Module.dfPage.fill(r, g, b, a, cx, cy, w, h, angle, clipped, clx, cly, clw, clh); });
EM_JS(int, df_js_audio_rate, (), { return Module.dfPage.audioRate(); });
EM_JS(void, df_js_audio_clip, (const char* id, const int16_t* samples, int count, int rate),
      { Module.dfPage.audioClip(UTF8ToString(id), samples, count, rate); });
EM_JS(void, df_js_audio_play, (const char* id, double volume), { Module.dfPage.audioPlay(UTF8ToString(id), volume); });
EM_JS(void, df_js_audio_hold, (int held), { Module.dfPage.audioHold(held !== 0); });
EM_JS(void, df_js_audio_loop, (double source, const char* id, int playing, double volume),
      { Module.dfPage.audioLoop(source, UTF8ToString(id), playing, volume); });
EM_JS(void, df_js_save, (), { Module.dfPage.save(); });
EM_JS(void, df_js_shown, (), { Module.dfPage.shown(); });
EM_JS(void, df_js_ended, (), { Module.dfPage.ended(); });
EM_JS(void, df_js_mark, (const char* name), { dfMark(UTF8ToString(name)); });
EM_JS(void, df_js_open, (const char* address), { Module.dfPage.open(UTF8ToString(address)); });
// clang-format on

namespace webpage {
namespace {

using backend::DrawItem;

// DejaVu Sans: ascender 1901 and descender 483 of 2048 units, which is also its line height.
constexpr double kLineHeightEm = (1901.0 + 483.0) / 2048.0;
// Pictures unused for this many frames go once the cache is over its budget (backend::screenBudget).
constexpr uint64_t kKeepFrames = 120;
constexpr int kSettleFrames = 4;
// Before the first frame, a sprite of more pixels than this is drawn at half its width and height (on a
// screen of twice the CSS pixels, as sharp as on a screen of one) and stretched: a quarter of the work, and
// the background, the logo and the panels are most of the first frame's time. The frames after it draw the
// real pictures, one a frame, so the first screen shows that much sooner and is sharp a few frames later.
constexpr long kQuickPixels = 256L * 256L;

uint32_t rgbOf(const engine::Color& c) {
    auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return b(c.r) << 16 | b(c.g) << 8 | b(c.b);
}

/// Paints a draw list on the canvas. A tinted sprite is a picture of its own (the art's pixels multiplied by
/// the tint once), so a paint is only copies of pictures; its alpha is the copy's. What the pictures weigh
/// is bounded by what a screen shows, as in the window: cold pictures go past a few screens' worth, a gone
/// scene's pictures go with it, and a text whose words keep changing is drawn from a picture made for the
/// frame (backend::ChangingTexts).
class CanvasPainter {
public:
    explicit CanvasPainter(const engine::SpriteArt& art) : art_(art) {}

    void paint(const std::vector<DrawItem>& items, const engine::Color& bg) {
        frame_++;
        budget_ = backend::screenBudget(df_js_width(), df_js_height());
        if (sceneGone_) freeGoneScene(items);
        df_js_begin(bg.r, bg.g, bg.b);
        for (const DrawItem& it : items) {
            const bool clipped = it.clipped;
            switch (it.kind) {
                case DrawItem::Kind::Sprite:
                    if (const Picture* p = sprite(it))
                        df_js_draw(p->handle, it.cx - it.w * 0.5, it.cy - it.h * 0.5, it.w, it.h, it.cx, it.cy, it.angle,
                                   it.flipX, it.flipY, it.color.a, clipped, it.clip.x, it.clip.y, it.clip.w, it.clip.h);
                    break;
                case DrawItem::Kind::Fill:
                    df_js_fill(it.color.r, it.color.g, it.color.b, it.color.a, it.cx, it.cy, it.w, it.h, it.angle, clipped,
                               it.clip.x, it.clip.y, it.clip.w, it.clip.h);
                    break;
                case DrawItem::Kind::Text:
                    if (const Picture* p = text(it)) {
                        const backend::Box b = backend::placeText(it, p->w, p->h);
                        df_js_draw(p->handle, b.x, b.y, b.w, b.h, it.cx, it.cy, it.angle, 0, 0, it.color.a, clipped,
                                   it.clip.x, it.clip.y, it.clip.w, it.clip.h);
                    }
                    break;
            }
        }
        df_js_end();
        for (const Picture& p : frameTexts_) df_js_forget(p.handle);
        frameTexts_.clear();
        evict();
    }

    /// The scene the items come from has been replaced: the next paint lets every picture it does not use go,
    /// before it makes any.
    void sceneChanged() { sceneGone_ = true; }

    /// From now on every picture is drawn at its real size.
    void firstFrameShown() { quick_ = false; }

    /// Draws one of the pictures the first frame stretched from a smaller one; true when one was drawn (the
    /// next paint shows it).
    bool refineOne() {
        if (owed_.empty()) return false;
        const auto [full, small] = *owed_.begin();
        owed_.erase(owed_.begin());
        if (!sprites_.count(full)) make(full);
        if (auto quick = sprites_.find(small); quick != sprites_.end()) {
            bytes_ -= quick->second.bytes;
            df_js_forget(quick->second.handle);
            sprites_.erase(quick);
        }
        return true;
    }

    size_t pictures() const { return sprites_.size() + texts_.size(); }
    size_t bytes() const { return bytes_; }

private:
    struct Picture {
        int handle = 0;
        int w = 0, h = 0;
        uint64_t used = 0;
        size_t bytes = 0;
    };
    /// Sprite id, tint, picture width and height.
    using SpriteKey = std::tuple<std::string, uint32_t, int, int>;
    using TextKey = std::pair<backend::TextKey, uint32_t>;

    const Picture* nearest(const std::string& id, uint32_t tint, int tw, int th) {
        Picture* best = nullptr;
        double bestScore = 0;
        for (auto it = sprites_.lower_bound(SpriteKey{id, tint, 0, 0});
             it != sprites_.end() && std::get<0>(it->first) == id && std::get<1>(it->first) == tint; ++it) {
            const double rw = double(it->second.w) / tw, rh = double(it->second.h) / th;
            if (rw < 0.6 || rw > 1.7 || rh < 0.6 || rh > 1.7 || std::fabs(rw / rh - 1) > 0.1) continue;
            const double score = std::fabs(std::log(rw)) + std::fabs(std::log(rh));
            if (!best || score < bestScore) best = &it->second, bestScore = score;
        }
        if (best) best->used = frame_;
        return best;
    }

    const Picture* sprite(const DrawItem& item) {
        const auto [tw, th] = backend::textureSize(art_.fillsScreen(item.sprite), item.w, item.h);
        if (tw <= 0 || th <= 0) return nullptr;
        const uint32_t tint = rgbOf(item.color);
        const SpriteKey key{item.sprite, tint, tw, th};
        auto found = sprites_.find(key);
        if (found == sprites_.end())
            if (auto owed = owed_.find(key); owed != owed_.end()) found = sprites_.find(owed->second);
        if (found == sprites_.end()) {
            // A sprite whose size keeps changing (a die bouncing, a dialog growing) is stretched from the
            // picture nearest its size until the size holds still.
            Wanted& want = wanted_[key];
            if (want.last != frame_) want.streak = want.last + 1 == frame_ ? want.streak + 1 : 1;
            want.last = frame_;
            if (want.streak < kSettleFrames)
                if (const Picture* near = nearest(item.sprite, tint, tw, th)) return near;
            wanted_.erase(key);
            if (quick_ && long(tw) * long(th) > kQuickPixels) {
                const int qw = std::max(1, tw / 2), qh = std::max(1, th / 2);
                const SpriteKey small{item.sprite, tint, qw, qh};
                found = sprites_.find(small);
                if (found == sprites_.end()) found = make(small);
                owed_.emplace(key, small);
            } else {
                found = make(key);
            }
        }
        found->second.used = frame_;
        return &found->second;
    }

    /// Draws the sprite's picture at the key's size, tinted, and keeps it.
    std::map<SpriteKey, Picture>::iterator make(const SpriteKey& key) {
        const auto& [id, tint, tw, th] = key;
        engine::Pixmap px = art_.draw(id, tw, th);
        if (tint != 0xffffff) {
            const int mr = int(tint >> 16), mg = int(tint >> 8 & 0xff), mb = int(tint & 0xff);
            for (size_t i = 0; i + 3 < px.rgba.size(); i += 4) {
                px.rgba[i] = uint8_t(px.rgba[i] * mr / 255);
                px.rgba[i + 1] = uint8_t(px.rgba[i + 1] * mg / 255);
                px.rgba[i + 2] = uint8_t(px.rgba[i + 2] * mb / 255);
            }
        }
        Picture p;
        p.handle = df_js_picture(px.rgba.data(), px.width, px.height);
        p.w = px.width, p.h = px.height;
        p.bytes = size_t(px.width) * size_t(px.height) * 4;
        bytes_ += p.bytes;
        Picture& kept = sprites_[key];
        if (kept.handle) {
            bytes_ -= kept.bytes;
            df_js_forget(kept.handle);
        }
        kept = p;
        return sprites_.find(key);
    }

    int measure(const std::string& s, int px) {
        std::string key = std::to_string(px) + ':' + s;
        auto it = widths_.find(key);
        if (it != widths_.end()) return it->second;
        const int w = int(std::ceil(df_js_measure(s.c_str(), px)));
        if (widths_.size() > 4096) widths_.clear();
        widths_.emplace(std::move(key), w);
        return w;
    }

    int widest(const std::string& text, int px) {
        int w = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) w = std::max(w, measure(line, px));
        return w;
    }

    /// Breaks each line of the text at spaces so that no line is wider than `wrap` pixels (a word wider than
    /// that keeps a line of its own).
    std::vector<std::string> wrapLines(const std::string& text, int px, int wrap) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string para; std::getline(in, para);) {
            if (wrap <= 0) {
                out.push_back(para);
                continue;
            }
            std::string line;
            std::istringstream words(para);
            bool any = false;
            for (std::string word; words >> word;) {
                const std::string longer = line.empty() ? word : line + ' ' + word;
                if (!line.empty() && measure(longer, px) > wrap) {
                    out.push_back(line);
                    line = word;
                } else {
                    line = longer;
                }
                any = true;
            }
            out.push_back(any ? line : std::string());
        }
        if (!text.empty() && text.back() == '\n') out.push_back({});
        return out;
    }

    const Picture* text(const DrawItem& it) {
        if (it.text.empty()) return nullptr;
        const TextKey key{backend::textKey(it), rgbOf(it.color)};
        const bool changing = changing_.changing(it, key.first, frame_);
        auto found = texts_.find(key);
        if (found == texts_.end()) {
            int px = backend::textPixels(it);
            const bool multiline = it.text.find('\n') != std::string::npos;
            int natural = widest(it.text, px);
            const int made = px;
            if (backend::shrinksToWidth(it, multiline, natural)) {
                for (int fitted = backend::firstShrunkPixels(it, px, natural); fitted >= 1; fitted--) {
                    px = fitted;
                    natural = widest(it.text, px);
                    if (natural <= int(it.w)) break;
                }
            }
            const int lineSkip = int(std::lround(px * kLineHeightEm));
            const int wrap = backend::wrapWidth(it, multiline, natural, made, int(std::lround(made * kLineHeightEm)));
            const std::vector<std::string> lines = wrapLines(it.text, px, wrap);
            int w = 1;
            std::string joined;
            for (const auto& l : lines) {
                w = std::max(w, measure(l, px));
                if (!joined.empty() || &l != &lines.front()) joined += '\n';
                joined += l;
            }
            const int h = std::max(1, int(lines.size()) * lineSkip);
            const int align = it.align == engine::Text::Align::Left ? 0 : it.align == engine::Text::Align::Right ? 2 : 1;
            Picture p;
            p.handle = df_js_text(joined.c_str(), px, lineSkip, w, h, align, it.color.r, it.color.g, it.color.b);
            p.w = w, p.h = h;
            p.bytes = size_t(w) * size_t(h) * 4;
            if (changing) {
                return &frameTexts_.emplace_back(p);
            }
            bytes_ += p.bytes;
            found = texts_.emplace(key, p).first;
        }
        found->second.used = frame_;
        return &found->second;
    }

    /// Lets every picture the items do not use go (after a scene change), before the paint makes its own:
    /// the two scenes' pictures at once would be the peak.
    void freeGoneScene(const std::vector<DrawItem>& items) {
        sceneGone_ = false;
        for (const DrawItem& it : items) {
            if (it.kind == DrawItem::Kind::Sprite) {
                const auto [tw, th] = backend::textureSize(art_.fillsScreen(it.sprite), it.w, it.h);
                SpriteKey key{it.sprite, rgbOf(it.color), tw, th};
                if (auto owed = owed_.find(key); owed != owed_.end()) key = owed->second;
                if (auto found = sprites_.find(key); found != sprites_.end()) found->second.used = frame_;
            }
            if (it.kind == DrawItem::Kind::Text)
                if (auto found = texts_.find(TextKey{backend::textKey(it), rgbOf(it.color)}); found != texts_.end())
                    found->second.used = frame_;
        }
        auto forget = [](Picture& p) { df_js_forget(p.handle); };
        backend::evictUnused(texts_, bytes_, frame_, forget);
        backend::evictUnused(sprites_, bytes_, frame_, forget);
        wanted_.clear();
        for (auto it = owed_.begin(); it != owed_.end();) it = sprites_.count(it->second) ? std::next(it) : owed_.erase(it);
    }

    void evict() {
        // A size not asked for this frame starts its streak again when it is.
        for (auto it = wanted_.begin(); it != wanted_.end();) it = it->second.last != frame_ ? wanted_.erase(it) : std::next(it);
        changing_.prune(frame_);
        auto forget = [](Picture& p) { df_js_forget(p.handle); };
        backend::evictCold(texts_, bytes_, budget_, frame_, kKeepFrames, forget);
        backend::evictCold(sprites_, bytes_, budget_, frame_, kKeepFrames, forget);
        // A sharp picture owed for a stretched one that went is owed no more.
        for (auto it = owed_.begin(); it != owed_.end();) it = sprites_.count(it->second) ? std::next(it) : owed_.erase(it);
    }

    struct Wanted {
        uint64_t last = 0;
        int streak = 0;
    };

    const engine::SpriteArt& art_;
    std::map<SpriteKey, Picture> sprites_;
    std::map<TextKey, Picture> texts_;
    std::map<SpriteKey, Wanted> wanted_;
    std::unordered_map<std::string, int> widths_;
    std::map<SpriteKey, SpriteKey> owed_;  // a picture the first frame stretched -> the smaller one it drew
    backend::ChangingTexts changing_;
    std::deque<Picture> frameTexts_;  // pictures of this frame's changing texts, let go after it is painted
    size_t bytes_ = 0;
    size_t budget_ = 0;
    bool sceneGone_ = false;
    uint64_t frame_ = 0;
    bool quick_ = true;
};

/// Web Audio: each clip is one buffer of the page's audio context, made at its rate, one per frame once the
/// context exists (after the first touch) so that no frame waits for them all; one-shots and loops are buffer
/// sources on it. A loop asked for before its clip is made starts when it is (the page keeps what was asked).
class PageAudio final : public engine::AudioOut {
public:
    explicit PageAudio(const engine::SoundClips& clips) : clips_(clips) {}

    void poll() {
        if (next_ >= clips_.ids().size()) return;
        const int rate = df_js_audio_rate();
        if (rate <= 0) return;
        const std::string& id = clips_.ids()[next_++];
        const engine::SoundClip clip = clips_.clip(id, rate);
        df_js_audio_clip(id.c_str(), clip.samples.data(), int(clip.samples.size()), clip.sampleRate);
    }

    void playOneShot(const std::string& clip, float volume) override { df_js_audio_play(clip.c_str(), volume); }
    void setLoop(uint64_t source, const std::string& clip, bool playing, float volume) override {
        df_js_audio_loop(double(source), clip.c_str(), playing, volume);
    }
    /// The world's pause (a full-screen ad covers the game): the page's audio context holds still.
    void setPaused(bool paused) override { df_js_audio_hold(paused ? 1 : 0); }

private:
    const engine::SoundClips& clips_;
    size_t next_ = 0;
};

/// The work of the frames that painted, in milliseconds (the page's test reads them).
struct FrameTimes {
    std::vector<float> ms;
    void add(double v) {
        if (ms.size() < 200000) ms.push_back(float(v));
    }
};

class Page {
public:
    Page(const PageOptions& o, const engine::SpriteArt& art, const engine::SoundClips& sounds,
         const engine::SceneBuilder& scenes, std::function<std::string(engine::World&)> dump, WatchAsked watch)
        : painter_(art), audio_(sounds), dump_(std::move(dump)), watchAsked_(std::move(watch)) {
        engine::World& w = world_;
        w.log().setEcho(true);
        w.setAudio(&audio_);
        w.store().open(o.store);
        df_js_mark("store");
        seenWrites_ = w.store().writes();
        w.random().seed(o.seed ? o.seed : uint64_t(emscripten_get_now() * 1000) ^ uint64_t(std::time(nullptr)));
        fit();
        if (scenes) scenes(w);
        w.loadSceneNow(0);
        df_js_mark("scene");
        last_ = emscripten_get_now();
    }

    engine::World& world() { return world_; }

    void touch(int kind, double x, double y) {
        if (paused_ || ended_) return;
        engine::World& w = input();
        const engine::Vec3 p = w.camera().screenToWorld(w.screen(), float(x), float(y));
        if (kind == 0) {
            if (down_) return;  // one finger plays
            down_ = true;
            w.touchDown(p);
        } else if (kind == 1) {
            if (!down_) return;
            w.touchMove(p);
        } else {
            if (!down_) return;
            down_ = false;
            w.touchUp(p);
        }
        pacer_.inputCame();
    }

    void wheel(double x, double y, double notches) {
        if (paused_ || ended_ || notches == 0) return;
        engine::World& w = input();
        w.wheel(w.camera().screenToWorld(w.screen(), float(x), float(y)), float(notches));
        pacer_.inputCame();
    }

    void back() {
        if (paused_ || ended_) return;
        input().pressBack();
        pacer_.inputCame();
    }

    void key(int code, int ch) {
        if (paused_ || ended_) return;
        using Code = engine::KeyPress::Code;
        engine::KeyPress press;
        switch (code) {
            case 1: press.code = Code::Left; break;
            case 2: press.code = Code::Right; break;
            case 3: press.code = Code::Up; break;
            case 4: press.code = Code::Down; break;
            case 5: press.code = Code::Enter; break;
            default: press.ch = char(ch); break;
        }
        input().pressKey(press);
    }

    void pause(bool paused) {
        if (paused == paused_ || ended_) return;
        if (paused && down_) {
            // A finger still down when the page goes away would never be lifted: lift it where it is.
            down_ = false;
            input().touchUp(input().pointer());
        }
        paused_ = paused;
        world_.notifyPause(paused);  // the game saves, and the store flushes
        save();
        if (!paused) {
            // The time away is not played, as on a phone.
            last_ = emscripten_get_now();
            pacer_.forget();
            pacer_.paintWhole();
        }
    }

    /// The store went to another tab: no frame, no input and no save from now on (the last pause saved).
    void stop() {
        ended_ = true;
        down_ = false;
    }

    void frame(double now) {
        if (ended_) return;
        const double start = emscripten_get_now();
        const double elapsed = (now - last_) / 1000.0;
        last_ = now;
        if (paused_) return;
        if (fit()) pacer_.paintWhole();
        if (!watch_ && watchAsked_) {
            watch_ = watchAsked_(world_);
            if (watch_) {
                down_ = false;  // the game's finger, if any, never comes up in the game's world
                watchPrint_ = 0;
            }
        }
        if (watch_) {
            watchFrame();
            return;
        }
        const int steps = pacer_.advance(elapsed);
        for (int i = 0; i < steps && !world_.quitRequested(); i++) world_.step(engine::kFixedStep);
        audio_.poll();
        save();
        if (world_.quitRequested()) {
            // A page cannot close itself: the game has saved, and the page says it is over.
            world_.notifyQuit();
            save();
            ended_ = true;
            df_js_ended();
            return;
        }
        // The first frame's stretched pictures are drawn sharp on the frames after it, one a frame.
        if (shown_ && painter_.refineOne()) pacer_.paintWhole();
        if (!pacer_.mayPaint(steps)) return;
        const auto items = backend::buildDrawList(world_);
        if (pacer_.paint(backend::fingerprint(items), steps) == backend::PlayPacer::Paint::None) return;
        if (!shown_) df_js_mark("paint");
        noticeScenes({&world_});
        painter_.paint(items, world_.camera().background);
        if (!shown_) {
            shown_ = true;
            painter_.firstFrameShown();
            df_js_shown();
        }
        times_.add(emscripten_get_now() - start);
    }

    std::string dump() { return dump_ ? dump_(world_) : std::string("null"); }
    std::string watched() {
        if (!watch_ || !dump_) return "null";
        const std::vector<engine::World*> shown = watch_->shown();
        return shown.empty() ? std::string("null") : dump_(*shown.front());
    }
    std::string stats(size_t from) const {
        std::vector<float> v(times_.ms.begin() + long(std::min(from, times_.ms.size())), times_.ms.end());
        std::sort(v.begin(), v.end());
        auto at = [&](double q) { return v.empty() ? 0.0 : double(v[std::min(v.size() - 1, size_t(q * double(v.size())))]); };
        std::ostringstream o;
        o << "{\"paints\":" << times_.ms.size() << ",\"count\":" << v.size() << ",\"medianMs\":" << at(0.5)
          << ",\"p99Ms\":" << at(0.99) << ",\"maxMs\":" << (v.empty() ? 0.0 : double(v.back()))
          << ",\"pictures\":" << painter_.pictures() << ",\"pictureBytes\":" << painter_.bytes() << "}";
        return o.str();
    }

private:
    /// The world the player's input goes to: the watch's while one is shown.
    engine::World& input() { return watch_ ? watch_->input() : world_; }

    /// One frame of the watch, drawn when it changed; the game's world waits meanwhile, and when the watch
    /// is over the game goes on from where it was, its time away unplayed.
    void watchFrame() {
        if (!watch_->over()) watch_->frame();
        if (watch_->over()) {
            watch_.reset();
            down_ = false;
            pacer_.forget();
            pacer_.paintWhole();
            return;
        }
        const std::vector<engine::World*> shown = watch_->shown();
        if (shown.empty()) return;
        std::vector<DrawItem> items;
        for (engine::World* w : shown) {
            w->resizeScreen(world_.screen().width, world_.screen().height);
            std::vector<DrawItem> more = backend::buildDrawList(*w);
            items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        const uint64_t print = backend::fingerprint(items);
        if (print == watchPrint_) return;
        watchPrint_ = print;
        noticeScenes({shown.begin(), shown.end()});
        painter_.paint(items, shown.front()->camera().background);
    }

    /// Tells the painter when a scene it painted from has been replaced (or another world is shown), so the
    /// pictures only the gone scene used go.
    void noticeScenes(const std::vector<const engine::World*>& worlds) {
        std::vector<std::pair<const engine::World*, uint64_t>> now;
        for (const engine::World* w : worlds) now.emplace_back(w, w->sceneLoads());
        if (now != scenesPainted_) painter_.sceneChanged();
        scenesPainted_ = std::move(now);
    }

    /// The world's screen is the canvas's backing size; true when it changed.
    bool fit() {
        const int w = std::max(1, df_js_width()), h = std::max(1, df_js_height());
        return world_.resizeScreen(w, h);
    }

    /// Hands the store's file on to the browser's storage when a flush wrote to it.
    void save() {
        const auto writes = world_.store().writes();
        if (writes == seenWrites_) return;
        seenWrites_ = writes;
        df_js_save();
    }

    engine::World world_;
    CanvasPainter painter_;
    std::vector<std::pair<const engine::World*, uint64_t>> scenesPainted_;  ///< the worlds last painted, with their scene loads
    PageAudio audio_;
    std::function<std::string(engine::World&)> dump_;
    WatchAsked watchAsked_;
    std::unique_ptr<backend::Watch> watch_;
    uint64_t watchPrint_ = 0;
    backend::PlayPacer pacer_;
    FrameTimes times_;
    double last_ = 0;
    unsigned long long seenWrites_ = 0;
    bool down_ = false;
    bool paused_ = false;
    bool shown_ = false;
    bool ended_ = false;
};

std::unique_ptr<Page> gPage;
std::string gText;  // what the last exported call that answers with text returned

EM_BOOL onAnimationFrame(double time, void*) {
    if (gPage) gPage->frame(time);
    return EM_TRUE;
}

}  // namespace

void runPage(const PageOptions& options, const engine::SpriteArt& art, const engine::SoundClips& sounds,
             const engine::SceneBuilder& registerScenes, std::function<std::string(engine::World&)> dump,
             WatchAsked watch) {
    gPage = std::make_unique<Page>(options, art, sounds, registerScenes, std::move(dump), std::move(watch));
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
}

void openInNewTab(const std::string& address) { df_js_open(address.c_str()); }

}  // namespace webpage

// What the page's script calls. Coordinates are pixels of the canvas's backing store.
extern "C" {
EMSCRIPTEN_KEEPALIVE void df_page_touch(int kind, double x, double y) {
    if (webpage::gPage) webpage::gPage->touch(kind, x, y);
}
EMSCRIPTEN_KEEPALIVE void df_page_wheel(double x, double y, double notches) {
    if (webpage::gPage) webpage::gPage->wheel(x, y, notches);
}
EMSCRIPTEN_KEEPALIVE void df_page_back() {
    if (webpage::gPage) webpage::gPage->back();
}
EMSCRIPTEN_KEEPALIVE void df_page_key(int code, int ch) {
    if (webpage::gPage) webpage::gPage->key(code, ch);
}
EMSCRIPTEN_KEEPALIVE void df_page_pause(int paused) {
    if (webpage::gPage) webpage::gPage->pause(paused != 0);
}
EMSCRIPTEN_KEEPALIVE void df_page_stop() {
    if (webpage::gPage) webpage::gPage->stop();
}
EMSCRIPTEN_KEEPALIVE const char* df_page_dump() {
    webpage::gText = webpage::gPage ? webpage::gPage->dump() : std::string("null");
    return webpage::gText.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* df_page_watched() {
    webpage::gText = webpage::gPage ? webpage::gPage->watched() : std::string("null");
    return webpage::gText.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* df_page_stats(int from) {
    webpage::gText = webpage::gPage ? webpage::gPage->stats(size_t(std::max(from, 0))) : std::string("null");
    return webpage::gText.c_str();
}
}
