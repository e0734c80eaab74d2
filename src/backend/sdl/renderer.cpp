#include "backend/sdl/renderer.h"

#include <algorithm>
#include <cmath>

#include "scenes/art.h"

namespace sdlwin {
namespace {

// Past this many bytes of textures, the ones unused for a while go. Textures of the software renderer
// live in our own memory, so this bounds the resident size too.
constexpr size_t kBudget = 24u << 20;
constexpr uint64_t kKeepFrames = 120;
constexpr int kMaxTexture = 1024;
constexpr double kMaxArea = 512.0 * 512.0;
constexpr int kSettleFrames = 4;

Uint8 byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_RendererFlip flipOf(const DrawItem& it) {
    return SDL_RendererFlip((it.flipX ? SDL_FLIP_HORIZONTAL : 0) | (it.flipY ? SDL_FLIP_VERTICAL : 0));
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, TTF_Font* font) : r_(renderer), font_(font) {}

Renderer::~Renderer() {
    for (auto& [k, c] : sprites_) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : texts_) SDL_DestroyTexture(c.texture);
}

int Renderer::snapSize(float shown) {
    const int n = int(std::ceil(shown));
    if (n <= 24) return std::max(n, 1);
    const double steps = std::round(std::log2(double(shown)) * 8.0) / 8.0;
    return std::min(int(std::lround(std::pow(2.0, steps))), kMaxTexture);
}


std::pair<int, int> Renderer::textureSize(const std::string& id, float w, float h) {
    w = std::max(w, 1.0f), h = std::max(h, 1.0f);
    // Backgrounds are soft gradients and blurred lights: two thirds of the resolution look the same.
    double k = id.rfind("theme.bg.", 0) == 0 ? 0.66 : 1.0;
    if (double(w) * double(h) * k * k > kMaxArea) k = std::sqrt(kMaxArea / (double(w) * double(h)));
    if (double(std::max(w, h)) * k > kMaxTexture) k = kMaxTexture / double(std::max(w, h));
    return {snapSize(float(w * k)), snapSize(float(h * k))};
}

Renderer::Cached* Renderer::nearestSprite(const std::string& id, int tw, int th) {
    Cached* best = nullptr;
    double bestScore = 0;
    for (auto it = sprites_.lower_bound(SpriteKey{id, 0, 0}); it != sprites_.end() && std::get<0>(it->first) == id;
         ++it) {
        const double rw = double(it->second.w) / tw, rh = double(it->second.h) / th;
        if (rw < 0.6 || rw > 1.7 || rh < 0.6 || rh > 1.7 || std::fabs(rw / rh - 1) > 0.1) continue;
        const double score = std::fabs(std::log(rw)) + std::fabs(std::log(rh));
        if (!best || score < bestScore) best = &it->second, bestScore = score;
    }
    return best;
}

Renderer::Cached* Renderer::sprite(const std::string& id, float w, float h) {
    const auto [tw, th] = textureSize(id, w, h);
    auto key = SpriteKey{id, tw, th};
    auto it = sprites_.find(key);
    if (it == sprites_.end()) {
        Wanted& want = wanted_[key];
        want.streak = want.last + 1 == frame_ ? want.streak + 1 : 1;
        want.last = frame_;
        if (want.streak < kSettleFrames)
            if (Cached* near = nearestSprite(id, tw, th)) {
                near->used = frame_;
                return near;
            }
        wanted_.erase(key);
        const scenes::art::Pixmap px = scenes::art::draw(id, tw, th);
        rasterised_++;
        SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, px.width, px.height);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, px.rgba.data(), px.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        Cached c{t, px.width, px.height, frame_, px.rgba.size()};
        bytes_ += c.bytes;
        it = sprites_.emplace(key, c).first;
    }
    it->second.used = frame_;
    return &it->second;
}

Renderer::Cached* Renderer::text(const DrawItem& it) {
    if (!font_) return nullptr;
    const int px = std::max(1, int(std::lround(it.fontPx)));
    TTF_SetFontSize(font_, px);
    int natural = 0, lineH = 0;
    TTF_SizeUTF8(font_, it.text.c_str(), &natural, &lineH);
    const bool multiline = it.text.find('\n') != std::string::npos;
    // Wrap what does not fit on one line, when the widget has room for more lines; a label one line tall
    // keeps its line and runs past its sides instead of spilling over what is above and below it.
    const bool roomForLines = it.h >= 1.8f * float(TTF_FontLineSkip(font_));
    const int wrap = (multiline || natural > int(it.w) + 1) && roomForLines && it.w >= px ? int(it.w) : 0;
    auto key = TextKey{it.text, px, wrap, int(it.align)};
    auto found = texts_.find(key);
    if (found == texts_.end()) {
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* s = nullptr;
        if (wrap > 0 || multiline) {
            TTF_SetFontWrappedAlign(font_, it.align == engine::Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                           : it.align == engine::Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                                    : TTF_WRAPPED_ALIGN_CENTER);
            s = TTF_RenderUTF8_Blended_Wrapped(font_, it.text.c_str(), white, Uint32(wrap));
        } else {
            s = TTF_RenderUTF8_Blended(font_, it.text.c_str(), white);
        }
        if (!s) return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
        Cached c{t, s->w, s->h, frame_, size_t(s->w) * size_t(s->h) * 4};
        SDL_FreeSurface(s);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        bytes_ += c.bytes;
        found = texts_.emplace(key, c).first;
    }
    found->second.used = frame_;
    return &found->second;
}

void Renderer::drawSprite(const DrawItem& it) {
    Cached* c = sprite(it.sprite, it.w, it.h);
    if (!c) return;
    SDL_SetTextureColorMod(c->texture, byte(it.color.r), byte(it.color.g), byte(it.color.b));
    SDL_SetTextureAlphaMod(c->texture, byte(it.color.a));
    const SDL_FRect dst{it.cx - it.w * 0.5f, it.cy - it.h * 0.5f, it.w, it.h};
    if (it.angle == 0 && !it.flipX && !it.flipY)
        SDL_RenderCopyF(r_, c->texture, nullptr, &dst);
    else
        SDL_RenderCopyExF(r_, c->texture, nullptr, &dst, double(it.angle), nullptr, flipOf(it));
}

void Renderer::drawFill(const DrawItem& it) {
    const SDL_Color col{byte(it.color.r), byte(it.color.g), byte(it.color.b), byte(it.color.a)};
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    if (it.angle == 0) {
        SDL_SetRenderDrawColor(r_, col.r, col.g, col.b, col.a);
        const SDL_FRect rect{it.cx - it.w * 0.5f, it.cy - it.h * 0.5f, it.w, it.h};
        SDL_RenderFillRectF(r_, &rect);
        return;
    }
    const float a = it.angle * 3.14159265f / 180.0f, ca = std::cos(a), sa = std::sin(a);
    SDL_Vertex v[4];
    const float hx[4] = {-1, 1, 1, -1}, hy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; i++) {
        const float x = hx[i] * it.w * 0.5f, y = hy[i] * it.h * 0.5f;
        v[i].position = {it.cx + x * ca - y * sa, it.cy + x * sa + y * ca};
        v[i].color = col;
        v[i].tex_coord = {0, 0};
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, nullptr, v, 4, idx, 6);
}

void Renderer::drawText(const DrawItem& it) {
    Cached* c = text(it);
    if (!c) return;
    SDL_SetTextureColorMod(c->texture, byte(it.color.r), byte(it.color.g), byte(it.color.b));
    SDL_SetTextureAlphaMod(c->texture, byte(it.color.a));
    // Horizontal alignment inside the widget's rectangle, always centred vertically.
    const float left = it.cx - it.w * 0.5f;
    float x = it.cx - float(c->w) * 0.5f;
    if (it.align == engine::Text::Align::Left) x = left;
    if (it.align == engine::Text::Align::Right) x = left + it.w - float(c->w);
    const SDL_FRect dst{std::round(x), std::round(it.cy - float(c->h) * 0.5f), float(c->w), float(c->h)};
    if (it.angle == 0) {
        SDL_RenderCopyF(r_, c->texture, nullptr, &dst);
    } else {
        const SDL_FPoint centre{it.cx - dst.x, it.cy - dst.y};
        SDL_RenderCopyExF(r_, c->texture, nullptr, &dst, double(it.angle), &centre, SDL_FLIP_NONE);
    }
}

void Renderer::draw(const std::vector<DrawItem>& items, const engine::Color& bg) {
    frame_++;
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawColor(r_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
    SDL_RenderClear(r_);
    bool clipping = false;
    for (const auto& it : items) {
        if (it.clipped) {
            const SDL_Rect rc{int(std::floor(it.clip.x)), int(std::floor(it.clip.y)), int(std::ceil(it.clip.w)),
                              int(std::ceil(it.clip.h))};
            SDL_RenderSetClipRect(r_, &rc);
            clipping = true;
        } else if (clipping) {
            SDL_RenderSetClipRect(r_, nullptr);
            clipping = false;
        }
        switch (it.kind) {
            case DrawItem::Kind::Sprite: drawSprite(it); break;
            case DrawItem::Kind::Fill: drawFill(it); break;
            case DrawItem::Kind::Text: drawText(it); break;
        }
    }
    if (clipping) SDL_RenderSetClipRect(r_, nullptr);
    evict();
}

void Renderer::evict() {
    for (auto it = wanted_.begin(); it != wanted_.end();)
        it = frame_ - it->second.last > kKeepFrames ? wanted_.erase(it) : std::next(it);
    if (bytes_ <= kBudget) return;
    auto drop = [&](auto& cache) {
        for (auto it = cache.begin(); it != cache.end() && bytes_ > kBudget;) {
            if (frame_ - it->second.used > kKeepFrames) {
                bytes_ -= it->second.bytes;
                SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop(texts_);
    drop(sprites_);
}

}  // namespace sdlwin
