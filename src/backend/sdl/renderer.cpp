#include "backend/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "backend/shared/text_layout.h"

namespace sdlwin {
namespace {

using backend::DrawItem;

// Textures unused for this many frames go once the cache is over its budget (backend::screenBudget).
// Textures of the software renderer live in our own memory, so this bounds the resident size too.
constexpr uint64_t kKeepFrames = 120;
constexpr int kSettleFrames = 4;
// Blue, green, red and an unused byte, in memory order.
constexpr Uint32 kOpaqueBgrx = SDL_BYTEORDER == SDL_LIL_ENDIAN ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_BGRX8888;

Uint8 byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_RendererFlip flipOf(const DrawItem& it) {
    return SDL_RendererFlip((it.flipX ? SDL_FLIP_HORIZONTAL : 0) | (it.flipY ? SDL_FLIP_VERTICAL : 0));
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, TTF_Font* font, const engine::SpriteArt& art)
    : r_(renderer), font_(font), art_(art) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Renderer::~Renderer() {
    for (auto& [k, c] : sprites_) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : texts_) SDL_DestroyTexture(c.texture);
    for (Cached& c : frameTexts_) SDL_DestroyTexture(c.texture);
}

std::pair<int, int> Renderer::textureSize(const std::string& id, float w, float h) const {
    return backend::textureSize(art_.fillsScreen(id), w, h);
}

Renderer::Cached* Renderer::nearestSprite(const std::string& id, int tw, int th) {
    Cached* best = nullptr;
    double bestScore = 0;
    for (auto it = sprites_.lower_bound(SpriteKey{id, 0, 0, 0, 0, 0, 0});
         it != sprites_.end() && std::get<0>(it->first) == id; ++it) {
        // A texture holding part of its picture shows only the place it was made for.
        if (it->second.part.w != it->second.w || it->second.part.h != it->second.h) continue;
        const double rw = double(it->second.w) / tw, rh = double(it->second.h) / th;
        if (rw < 0.6 || rw > 1.7 || rh < 0.6 || rh > 1.7 || std::fabs(rw / rh - 1) > 0.1) continue;
        const double score = std::fabs(std::log(rw)) + std::fabs(std::log(rh));
        if (!best || score < bestScore) best = &it->second, bestScore = score;
    }
    return best;
}

SDL_Rect Renderer::shownPart(const DrawItem& it, int tw, int th, const SDL_Rect& screen) const {
    const SDL_Rect whole{0, 0, tw, th};
    if (!software_ || !art_.fillsScreen(it.sprite) || it.angle != 0 || it.flipX || it.flipY) return whole;
    const SDL_FRect d = spriteRect(it);
    if (int(d.w) != tw || int(d.h) != th) return whole;  // stretched: every pixel of the picture may count
    const SDL_Rect placed{int(d.x), int(d.y), tw, th};
    SDL_Rect seen{};
    if (!SDL_IntersectRect(&placed, &screen, &seen)) return whole;
    return {seen.x - placed.x, seen.y - placed.y, seen.w, seen.h};
}

Renderer::SpriteKey Renderer::spriteKey(const DrawItem& item, const SDL_Rect& screen) const {
    const auto [tw, th] = textureSize(item.sprite, item.w, item.h);
    const SDL_Rect part = shownPart(item, tw, th, screen);
    return SpriteKey{item.sprite, tw, th, part.x, part.y, part.w, part.h};
}

Renderer::Cached* Renderer::sprite(const DrawItem& item, const SDL_Rect& screen) {
    const std::string& id = item.sprite;
    const SpriteKey key = spriteKey(item, screen);
    const int tw = std::get<1>(key), th = std::get<2>(key);
    const SDL_Rect part{std::get<3>(key), std::get<4>(key), std::get<5>(key), std::get<6>(key)};
    auto it = sprites_.find(key);
    if (it == sprites_.end()) {
        Wanted& want = wanted_[key];
        if (want.last != frame_) want.streak = want.last + 1 == frame_ ? want.streak + 1 : 1;
        want.last = frame_;
        if (want.streak < kSettleFrames)
            if (Cached* near = nearestSprite(id, tw, th)) {
                near->used = frame_;
                return near;
            }
        wanted_.erase(key);
        // Only the part shown: a background's picture is larger than the screen, and its kept file is read
        // without the rest ever being held.
        const bool whole = part.x == 0 && part.y == 0 && part.w == tw && part.h == th;
        const engine::Pixmap px = whole ? art_.draw(id, tw, th) : art_.drawPart(id, tw, th, part.x, part.y, part.w, part.h);
        rasterised_++;
        if (px.width != part.w || px.height != part.h) return nullptr;
        const size_t rowBytes = size_t(px.width) * 4;
        const uint8_t* first = px.rgba.data();
        bool opaque = true;
        for (int y = 0; y < part.h && opaque; y++)
            for (size_t i = 3; i < size_t(part.w) * 4 && opaque; i += 4) opaque = first[y * rowBytes + i] == 255;
        // Kept in the byte order of the window's surface (blue, green, red, alpha): SDL's software renderer
        // then copies an opaque picture row by row and blends a soft one on its fast path, where the art's
        // own order (red first) would be converted pixel by pixel at every paint. The picture is converted
        // once, straight into the texture's memory (a streaming texture of the software renderer is the
        // picture it blits from; a background is megabytes, so one copy less shows in the start-up).
        const Uint32 format = opaque ? kOpaqueBgrx : Uint32(SDL_PIXELFORMAT_BGRA32);
        SDL_Texture* t = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STREAMING, part.w, part.h);
        void* pixels = nullptr;
        int pitch = 0;
        if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
            if (t) SDL_DestroyTexture(t);
            return nullptr;
        }
        SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_RGBA32, first, int(rowBytes), format, pixels, pitch);
        SDL_UnlockTexture(t);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        Cached c{t, tw, th, frame_, size_t(part.w) * size_t(part.h) * 4};
        c.opaque = opaque;
        c.part = part;
        bytes_ += c.bytes;
        it = sprites_.emplace(key, c).first;
    }
    it->second.used = frame_;
    return &it->second;
}

Renderer::Cached* Renderer::text(const DrawItem& it) {
    if (!font_) return nullptr;
    // Looked up before touching the font: changing its size drops FreeType's glyph cache, which would
    // make every frame lay out every text again.
    const TextKey key = backend::textKey(it);
    const bool changing = changing_.changing(it, key, frame_);
    auto found = texts_.find(key);
    if (found == texts_.end()) {
        Cached c;
        if (!renderText(it, c)) return nullptr;
        if (changing) {
            oneFrameTexts_++;
            return &frameTexts_.emplace_back(c);
        }
        bytes_ += c.bytes;
        found = texts_.emplace(key, c).first;
    }
    found->second.used = frame_;
    return &found->second;
}

bool Renderer::renderText(const DrawItem& it, Cached& out) {
    const int px = backend::textPixels(it);
    TTF_SetFontSize(font_, px);
    int natural = 0, lineH = 0;
    TTF_SizeUTF8(font_, it.text.c_str(), &natural, &lineH);
    const bool multiline = it.text.find('\n') != std::string::npos;
    if (backend::shrinksToWidth(it, multiline, natural)) {
        // Smaller until the line fits.
        for (int fitted = backend::firstShrunkPixels(it, px, natural); fitted >= 1; fitted--) {
            TTF_SetFontSize(font_, fitted);
            TTF_SizeUTF8(font_, it.text.c_str(), &natural, &lineH);
            if (natural <= int(it.w)) break;
        }
    }
    const int wrap = backend::wrapWidth(it, multiline, natural, px, TTF_FontLineSkip(font_));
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
    if (!s) return false;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
    out = Cached{t, s->w, s->h, frame_, size_t(s->w) * size_t(s->h) * 4};
    SDL_FreeSurface(s);
    if (!t) return false;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return true;
}

void Renderer::drawSprite(const DrawItem& it, Cached* c) {
    if (!c) return;
    SDL_SetTextureColorMod(c->texture, byte(it.color.r), byte(it.color.g), byte(it.color.b));
    SDL_SetTextureAlphaMod(c->texture, byte(it.color.a));
    SDL_SetTextureBlendMode(c->texture, c->opaque && it.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_FRect dst = spriteRect(it);
    if (it.angle == 0 && !it.flipX && !it.flipY) {
        if (c->part.w != c->w || c->part.h != c->h)
            dst = {dst.x + float(c->part.x), dst.y + float(c->part.y), float(c->part.w), float(c->part.h)};
        SDL_RenderCopyF(r_, c->texture, nullptr, &dst);
        return;
    }
    // SDL's software renderer turns a texture with smoothing at four times the cost of without; the
    // texture is drawn at about its own size, where the difference is a faint edge.
    if (software_ && it.angle != 0) SDL_SetTextureScaleMode(c->texture, SDL_ScaleModeNearest);
    SDL_RenderCopyExF(r_, c->texture, nullptr, &dst, double(it.angle), nullptr, flipOf(it));
    if (software_ && it.angle != 0) SDL_SetTextureScaleMode(c->texture, SDL_ScaleModeLinear);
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

SDL_FRect Renderer::textRect(const DrawItem& it, const Cached& c) const {
    const backend::Box b = backend::placeText(it, c.w, c.h);
    return {b.x, b.y, b.w, b.h};
}

void Renderer::drawText(const DrawItem& it, Cached* c) {
    if (!c) return;
    SDL_SetTextureColorMod(c->texture, byte(it.color.r), byte(it.color.g), byte(it.color.b));
    SDL_SetTextureAlphaMod(c->texture, byte(it.color.a));
    const SDL_FRect dst = textRect(it, *c);
    if (it.angle == 0) {
        SDL_RenderCopyF(r_, c->texture, nullptr, &dst);
    } else {
        const SDL_FPoint centre{it.cx - dst.x, it.cy - dst.y};
        SDL_RenderCopyExF(r_, c->texture, nullptr, &dst, double(it.angle), &centre, SDL_FLIP_NONE);
    }
}

namespace {

void mix(uint64_t& h, uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
uint64_t mixString(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char ch : s) h = (h ^ ch) * 0x100000001b3ull;
    return h;
}
uint64_t quantise(float v, float step) { return uint64_t(int64_t(std::lround(v / step))); }

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{};
    if (!SDL_IntersectRect(&a, &b, &r)) return {0, 0, 0, 0};
    return r;
}
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{};
    SDL_UnionRect(&a, &b, &r);
    return r;
}
long area(const SDL_Rect& r) { return long(r.w) * long(r.h); }
SDL_Rect clipOf(const DrawItem& it) {
    return {int(std::floor(it.clip.x)), int(std::floor(it.clip.y)), int(std::ceil(it.clip.w)),
            int(std::ceil(it.clip.h))};
}

}  // namespace

std::vector<SDL_Rect> Renderer::changedRegions(const std::vector<Shown>& now) const {
    // What is on screen now and was not last time, and what was and is not: both need painting.
    auto unmatched = [](const std::vector<Shown>& from, const std::vector<Shown>& against, std::vector<SDL_Rect>& out) {
        std::unordered_map<uint64_t, int> there;
        there.reserve(against.size());
        for (const auto& s : against) there[s.print]++;
        for (const auto& s : from) {
            auto it = there.find(s.print);
            if (it != there.end() && it->second > 0)
                it->second--;
            else if (s.box.w > 0 && s.box.h > 0)
                out.push_back(s.box);
        }
    };
    std::vector<SDL_Rect> boxes;
    unmatched(now, last_, boxes);
    unmatched(last_, now, boxes);
    // Merge boxes that overlap or would not grow by merging, then the closest pairs until few remain:
    // each region is one pass over the items, so many small ones cost more than a few larger ones.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; i++)
            for (size_t j = i + 1; j < boxes.size() && !merged; j++)
                if (SDL_HasIntersection(&boxes[i], &boxes[j]) ||
                    area(unite(boxes[i], boxes[j])) <= area(boxes[i]) + area(boxes[j])) {
                    boxes[i] = unite(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + long(j));
                    merged = true;
                }
    }
    while (boxes.size() > 6) {
        size_t bi = 0, bj = 1;
        long best = -1;
        for (size_t i = 0; i < boxes.size(); i++)
            for (size_t j = i + 1; j < boxes.size(); j++) {
                const long grow = area(unite(boxes[i], boxes[j])) - area(boxes[i]) - area(boxes[j]);
                if (best < 0 || grow < best) best = grow, bi = i, bj = j;
            }
        boxes[bi] = unite(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + long(bj));
    }
    return boxes;
}

SDL_FRect Renderer::spriteRect(const DrawItem& it) const {
    const SDL_FRect dst{it.cx - it.w * 0.5f, it.cy - it.h * 0.5f, it.w, it.h};
    // Whole pixels on a software renderer: a texture the size of its rectangle is then copied, not stretched.
    if (software_) return {std::round(dst.x), std::round(dst.y), std::round(dst.w), std::round(dst.h)};
    return dst;
}

size_t Renderer::firstSeen(const std::vector<DrawItem>& items, const std::vector<Cached*>& tex,
                           const SDL_Rect& region) const {
    // An opaque picture drawn without blending over the whole region replaces every pixel of it, so what
    // lies below (the background colour, a screen-sized backdrop under a panel) need not be painted.
    for (size_t i = items.size(); i-- > 0;) {
        const DrawItem& it = items[i];
        if (it.kind != DrawItem::Kind::Sprite || !tex[i] || !tex[i]->opaque || it.color.a < 1 || it.angle != 0 ||
            it.flipX || it.flipY || it.clipped)
            continue;
        const SDL_FRect d = spriteRect(it);
        if (d.x <= float(region.x) && d.y <= float(region.y) && d.x + d.w >= float(region.x + region.w) &&
            d.y + d.h >= float(region.y + region.h))
            return i;
    }
    return items.size();
}

void Renderer::paint(const std::vector<DrawItem>& items, const std::vector<Cached*>& tex,
                     const std::vector<Shown>& shown, const SDL_Rect& region, const engine::Color& bg) {
    SDL_RenderSetClipRect(r_, &region);
    size_t from = firstSeen(items, tex, region);
    if (from == items.size()) {
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
        SDL_RenderFillRect(r_, &region);
        from = 0;
    }
    bool narrowed = false;
    for (size_t i = from; i < items.size(); i++) {
        const DrawItem& it = items[i];
        if (!SDL_HasIntersection(&shown[i].box, &region)) continue;
        if (it.clipped) {
            const SDL_Rect rc = intersect(clipOf(it), region);
            if (rc.w <= 0 || rc.h <= 0) continue;
            SDL_RenderSetClipRect(r_, &rc);
            narrowed = true;
        } else if (narrowed) {
            SDL_RenderSetClipRect(r_, &region);
            narrowed = false;
        }
        switch (it.kind) {
            case DrawItem::Kind::Sprite: drawSprite(it, tex[i]); break;
            case DrawItem::Kind::Fill: drawFill(it); break;
            case DrawItem::Kind::Text: drawText(it, tex[i]); break;
        }
    }
}

bool Renderer::draw(const std::vector<DrawItem>& items, const engine::Color& bg, bool partial) {
    frame_++;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r_, &ow, &oh);
    const SDL_Rect screen{0, 0, ow, oh};
    budget_ = backend::screenBudget(ow, oh);
    if (sceneGone_) freeGoneScene(items, screen);

    // Textures first (they decide what an item looks like), then what each item covers.
    std::vector<Cached*> tex(items.size(), nullptr);
    std::vector<Shown> now(items.size());
    uint64_t previousWhat = 0, previousOwn = 0;
    SDL_Rect previousBox{0, 0, 0, 0};
    for (size_t i = 0; i < items.size(); i++) {
        const DrawItem& it = items[i];
        if (it.kind == DrawItem::Kind::Sprite) tex[i] = sprite(it, screen);
        if (it.kind == DrawItem::Kind::Text) tex[i] = text(it);
        uint64_t what = uint64_t(it.kind) + 1;  // what it shows, wherever and however it shows it
        mix(what, mixString(it.sprite));
        mix(what, mixString(it.text));
        // A sprite's texture tells whether it is stretched from a neighbour's size or drawn at its own; a
        // text's picture follows from its key alone (a changing text gets a new texture every frame).
        if (it.kind == DrawItem::Kind::Text)
            mix(what, uint64_t(tex[i] != nullptr));
        else
            mix(what, uint64_t(reinterpret_cast<uintptr_t>(tex[i] ? tex[i]->texture : nullptr)));
        uint64_t h = what;
        for (float c : {it.color.r, it.color.g, it.color.b, it.color.a}) mix(h, quantise(c, 1.0f / 1024));
        for (float v : {it.cx, it.cy, it.w, it.h, it.fontPx}) mix(h, quantise(v, 1.0f / 16));
        mix(h, quantise(it.angle, 1.0f / 64));
        mix(h, uint64_t(it.flipX) | uint64_t(it.flipY) << 1 | uint64_t(it.align) << 2 | uint64_t(it.clipped) << 4 |
                    uint64_t(it.fitWidth) << 5);
        if (it.clipped)
            for (float v : {it.clip.x, it.clip.y, it.clip.w, it.clip.h}) mix(h, quantise(v, 1.0f / 16));
        const uint64_t own = h;

        // Turned, the corners swing out to the half diagonal; filtering and rounding add a pixel or two.
        auto around = [](const SDL_FRect& r, float angle) {
            if (angle == 0) return r;
            const float reach = 0.5f * std::sqrt(r.w * r.w + r.h * r.h);
            const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
            return SDL_FRect{cx - reach, cy - reach, 2 * reach, 2 * reach};
        };
        SDL_FRect r = around({it.cx - it.w * 0.5f, it.cy - it.h * 0.5f, it.w, it.h}, it.angle);
        if (it.kind == DrawItem::Kind::Text && tex[i]) {
            // A label may run past its widget: what it covers is its texture's rectangle too. A turned
            // label turns about the widget's centre, so take the reach from there.
            const SDL_FRect t = textRect(it, *tex[i]);
            const float fx = std::max(std::fabs(t.x - it.cx), std::fabs(t.x + t.w - it.cx));
            const float fy = std::max(std::fabs(t.y - it.cy), std::fabs(t.y + t.h - it.cy));
            const SDL_FRect tb = it.angle == 0 ? t : around({it.cx - fx, it.cy - fy, 2 * fx, 2 * fy}, it.angle);
            const float x0 = std::min(r.x, tb.x), y0 = std::min(r.y, tb.y);
            const float x1 = std::max(r.x + r.w, tb.x + tb.w), y1 = std::max(r.y + r.h, tb.y + tb.h);
            r = {x0, y0, x1 - x0, y1 - y0};
        }
        SDL_Rect box{int(std::floor(r.x)) - 2, int(std::floor(r.y)) - 2, int(std::ceil(r.w)) + 5,
                     int(std::ceil(r.h)) + 5};
        if (it.clipped) box = intersect(box, clipOf(it));
        box = intersect(box, screen);
        // Drawing order shows where items overlap: an item's print takes in the whole print of the one
        // drawn just before it when their boxes meet, so a change of order there repaints both; of one
        // that lies apart, only what that one shows, so a piece dragged elsewhere does not repaint the
        // label drawn after it at every frame.
        if (i > 0) mix(h, SDL_HasIntersection(&box, &previousBox) ? previousOwn : previousWhat);
        previousWhat = what, previousOwn = own, previousBox = box;
        now[i] = {h, box};
    }

    const bool full = !partial || !software_ || !haveLast_ || ow != lastW_ || oh != lastH_ || !(bg == lastBg_);
    damage_ = full ? std::vector<SDL_Rect>{screen} : changedRegions(now);
    for (const auto& region : damage_) paint(items, tex, now, region, bg);
    SDL_RenderSetClipRect(r_, nullptr);
    last_ = std::move(now);
    haveLast_ = true;
    lastW_ = ow, lastH_ = oh, lastBg_ = bg;
    for (Cached& c : frameTexts_) SDL_DestroyTexture(c.texture);
    frameTexts_.clear();
    evict();
    return !damage_.empty();
}

void Renderer::freeGoneScene(const std::vector<DrawItem>& items, const SDL_Rect& screen) {
    // Before any texture of the new scene is made: the two scenes' pictures at once would be the peak.
    sceneGone_ = false;
    for (const DrawItem& it : items) {
        if (it.kind == DrawItem::Kind::Sprite)
            if (auto found = sprites_.find(spriteKey(it, screen)); found != sprites_.end()) found->second.used = frame_;
        if (it.kind == DrawItem::Kind::Text)
            if (auto found = texts_.find(backend::textKey(it)); found != texts_.end()) found->second.used = frame_;
    }
    auto destroy = [](auto& entry) { SDL_DestroyTexture(entry.texture); };
    backend::evictUnused(texts_, bytes_, frame_, destroy);
    backend::evictUnused(sprites_, bytes_, frame_, destroy);
    wanted_.clear();
}

void Renderer::evict() {
    // A size not asked for this frame starts its streak again when it is.
    for (auto it = wanted_.begin(); it != wanted_.end();) it = it->second.last != frame_ ? wanted_.erase(it) : std::next(it);
    changing_.prune(frame_);
    auto destroy = [](auto& entry) { SDL_DestroyTexture(entry.texture); };
    backend::evictCold(texts_, bytes_, budget_, frame_, kKeepFrames, destroy);
    backend::evictCold(sprites_, bytes_, budget_, frame_, kKeepFrames, destroy);
}

}  // namespace sdlwin
