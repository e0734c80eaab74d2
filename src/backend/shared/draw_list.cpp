#include "backend/shared/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/world.h"

namespace backend {
namespace {

using engine::Object;

// A word at a time: the fingerprint is taken of every item of every frame, and it only has to tell two
// frames apart, not be the same across builds.
void mixIn(uint64_t& h, uint64_t v) {
    h ^= v;
    h *= 0x100000001b3ull;
    h ^= h >> 29;
}
void mixIn(uint64_t& h, const std::string& s) {
    for (unsigned char ch : s) {
        h ^= ch;
        h *= 0x100000001b3ull;
    }
    mixIn(h, s.size());
}
uint64_t q(float v, float step) { return uint64_t(int64_t(std::lround(v / step))); }

void mixItem(uint64_t& h, const DrawItem& it) {
    mixIn(h, uint64_t(it.kind));
    mixIn(h, it.sprite);
    mixIn(h, it.text);
    for (float c : {it.color.r, it.color.g, it.color.b, it.color.a}) mixIn(h, q(c, 1.0f / 512));
    for (float v : {it.cx, it.cy, it.w, it.h, it.angle, it.fontPx}) mixIn(h, q(v, 0.25f));
    mixIn(h, uint64_t(it.flipX) | uint64_t(it.flipY) << 1 | uint64_t(it.align) << 2 | uint64_t(it.clipped) << 4 |
                 uint64_t(it.fitWidth) << 5);
    if (it.clipped)
        for (float v : {it.clip.x, it.clip.y, it.clip.w, it.clip.h}) mixIn(h, q(v, 0.25f));
}

constexpr uint64_t kPrintSeed = 0xcbf29ce484222325ull;

struct Entry {
    int band;   // 0 background widgets, 1 sprites and particles, 2 interface widgets
    int order;  // sorting order or layer
    DrawItem item;
    const Object* object;  // whose item it is: what clips it is known once every scroll view is found
};

struct ScrollClip {
    const Object* view;
    const Object* content;
    ClipRect rect;
};

class Builder {
public:
    /// `listing` false: the walk only takes the print, and keeps no item.
    Builder(engine::World& w, bool listing) : w_(w), ppu_(pixelsPerUnit(w)), listing_(listing) {}

    /// The print of the walk: every item with its band and order, in the order they are found, which with
    /// them decides the drawing order. Items a scroll view clips are known only after the walk; with one on
    /// screen the print is that of the finished list instead.
    bool walkPrinted() const { return clips_.empty(); }
    uint64_t walkPrint() const {
        uint64_t h = walk_;
        mixIn(h, found_);
        return h;
    }

    std::vector<DrawItem> build() {
        // One walk over the objects finds the items and the scroll views; clips are applied after it, as a
        // scroll view may come after what it clips. (A walk of its own for the scroll views was half of the
        // list's time: every component of every object, for a class the board has none of.)
        for (Object* o : w_.objects()) {
            if (o->destroying() || !o->activeInHierarchy()) continue;
            bool scrollSeen = false;  // an object's first scroll view alone counts, as getComponent finds it
            for (auto& c : o->components()) {
                if (c->destroying()) continue;
                if (auto* sv = c->as<engine::ScrollView>(); sv && !scrollSeen) {
                    scrollSeen = true;
                    if (sv->enabled()) scrollView(*o, *sv);
                }
                if (!c->enabled()) continue;
                if (auto* s = c->as<engine::SpriteRenderer>()) sprite(*o, *s);
                else if (auto* p = c->as<engine::ParticleEffect>()) particles(*o, *p);
                else if (auto* wd = c->as<engine::Widget>()) widget(*o, *wd);
            }
        }
        if (!listing_) return {};
        if (!clips_.empty())
            for (Entry& e : entries_) applyClip(*e.object, e.item);
        // Sorted by key and position, then moved out once: an item is two strings and a dozen numbers, and
        // a stable sort of the entries themselves would move each several times through a buffer of its own.
        struct Key {
            int band, order;
            uint32_t at;
        };
        std::vector<Key> keys(entries_.size());
        for (size_t i = 0; i < entries_.size(); i++) keys[i] = {entries_[i].band, entries_[i].order, uint32_t(i)};
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            return a.band != b.band ? a.band < b.band : a.order != b.order ? a.order < b.order : a.at < b.at;
        });
        std::vector<DrawItem> out;
        out.reserve(keys.size());
        for (const Key& k : keys) out.push_back(std::move(entries_[k.at].item));
        return out;
    }

private:
    /// The item's rectangle from an object's world transform and a local size.
    DrawItem placed(const Object& o, engine::Vec2 size) const {
        DrawItem it;
        const engine::Vec2 c = w_.camera().worldToScreen(w_.screen(), o.position());
        const engine::Vec3 s = o.lossyScale();
        it.cx = c.x, it.cy = c.y;
        const float w = size.x * s.x * ppu_, h = size.y * s.y * ppu_;
        it.w = std::fabs(w), it.h = std::fabs(h);
        it.flipX = w < 0, it.flipY = h < 0;
        it.angle = -o.euler().z;  // the world turns anticlockwise, the screen's y points down
        return it;
    }

    void add(const Object& o, int band, int order, DrawItem it) {
        if (it.w < 0.01f || it.h < 0.01f) return;
        if (it.color.a <= 0.002f && it.kind != DrawItem::Kind::Text) return;
        keep(o, band, order, std::move(it));
    }

    void keep(const Object& o, int band, int order, DrawItem&& it) {
        mixIn(walk_, uint64_t(uint32_t(band)) << 32 | uint32_t(order));
        mixItem(walk_, it);
        found_++;
        if (listing_) entries_.push_back({band, order, std::move(it), &o});
    }

    void sprite(const Object& o, const engine::SpriteRenderer& s) {
        if (s.sprite.empty()) return;
        DrawItem it = placed(o, s.size);
        it.sprite = s.sprite;
        it.color = s.color;
        add(o, 1, s.sortingOrder, std::move(it));
    }

    void particles(const Object& o, const engine::ParticleEffect& p) {
        // Particles live in world space; the effect's object only gives their look and their order.
        const bool confetti = p.sprite == "confetti";
        size_t i = 0;
        for (const auto& q : p.particles()) {
            DrawItem it;
            const engine::Vec2 c = w_.camera().worldToScreen(w_.screen(), q.pos);
            it.cx = c.x, it.cy = c.y;
            const float side = q.size * ppu_;
            it.w = side;
            it.h = confetti ? side * 0.6f : side;
            it.sprite = p.sprite;
            it.color = engine::lerp(p.color, p.endColor, q.life > 0 ? q.age / q.life : 1);
            if (confetti) it.angle = std::fmod(float(i * 47) + q.age * 420.0f, 360.0f);
            add(o, 1, p.sortingOrder, std::move(it));
            i++;
        }
    }

    void widget(const Object& o, const engine::Widget& wd) {
        const int band = wd.layer < 0 ? 0 : 2;
        if (auto* t = wd.as<engine::Text>()) {
            if (t->text.empty()) return;
            DrawItem it = placed(o, wd.size);
            it.kind = DrawItem::Kind::Text;
            it.text = t->text;
            it.color = t->color;
            it.align = t->align;
            it.fitWidth = t->fitWidth;
            it.fontPx = t->fontSize * ppu_ * std::fabs(o.lossyScale().y);
            if (it.fontPx < 1 || it.color.a <= 0.002f) return;
            keep(o, band, wd.layer, std::move(it));
        } else if (auto* im = wd.as<engine::Image>()) {
            DrawItem it = placed(o, wd.size);
            it.kind = im->sprite.empty() ? DrawItem::Kind::Fill : DrawItem::Kind::Sprite;
            it.sprite = im->sprite;
            it.color = im->color;
            add(o, band, wd.layer, std::move(it));
        } else if (auto* b = wd.as<engine::Button>()) {
            button(o, *b, band);
        } else if (auto* sl = wd.as<engine::Slider>()) {
            slider(o, *sl, band);
        } else if (auto* sb = wd.as<engine::Scrollbar>()) {
            scrollbar(o, *sb, band);
        }
    }

    void button(const Object& o, const engine::Button& b, int band) {
        engine::Color c = b.color;
        // Held down reads as pressed in; switched off reads as unavailable.
        const float k = !b.interactable ? 0.55f : b.pressed() ? 0.8f : 1.0f;
        c.r *= k, c.g *= k, c.b *= k;
        const std::string sprite = b.sprite.empty() ? "button" : b.sprite;
        DrawItem it = placed(o, b.size);
        it.color = c;
        if (sprite.rfind("icon.", 0) == 0) {
            // An icon button: the glyph sits on a round button face.
            DrawItem face = it;
            face.sprite = "button.round";
            add(o, band, b.layer, std::move(face));
            it.w *= 0.7f, it.h *= 0.7f;
            it.cy -= it.h * 0.05f;
            it.color = {k, k, k, b.color.a};
        }
        it.sprite = sprite;
        add(o, band, b.layer, std::move(it));
    }

    void slider(const Object& o, const engine::Slider& s, int band) {
        const float v = std::clamp(s.value, 0.0f, 1.0f);
        DrawItem track = placed(o, s.size);
        track.sprite = "slider.track";
        DrawItem fill = track;
        fill.sprite = "slider.fill";
        fill.w = track.w * v;
        fill.cx = track.cx - track.w * 0.5f + fill.w * 0.5f;
        DrawItem knob = track;
        knob.sprite = "slider.knob";
        knob.w = knob.h = track.h * 1.2f;
        knob.cx = track.cx - track.w * 0.5f + track.w * v;
        add(o, band, s.layer, std::move(track));
        add(o, band, s.layer, std::move(fill));
        add(o, band, s.layer, std::move(knob));
    }

    void scrollbar(const Object& o, const engine::Scrollbar& s, int band) {
        DrawItem track = placed(o, s.size);
        track.sprite = "scrollbar.track";
        DrawItem thumb = track;
        thumb.sprite = "scrollbar.thumb";
        const bool vertical = track.h >= track.w;
        const float v = std::clamp(s.value, 0.0f, 1.0f);
        if (vertical) {
            thumb.h = track.h * 0.25f;
            thumb.cy = track.cy - track.h * 0.5f + thumb.h * 0.5f + (1 - v) * (track.h - thumb.h);
        } else {
            thumb.w = track.w * 0.25f;
            thumb.cx = track.cx - track.w * 0.5f + thumb.w * 0.5f + v * (track.w - thumb.w);
        }
        add(o, band, s.layer, std::move(track));
        add(o, band, s.layer, std::move(thumb));
    }

    void scrollView(const Object& o, const engine::ScrollView& sv) {
        const engine::Vec2 c = w_.camera().worldToScreen(w_.screen(), o.position());
        const engine::Vec3 s = o.lossyScale();
        const float w = std::fabs(sv.size.x * s.x) * ppu_, h = std::fabs(sv.size.y * s.y) * ppu_;
        clips_.push_back({&o, sv.content.get(), {c.x - w * 0.5f, c.y - h * 0.5f, w, h}});
    }

    void applyClip(const Object& o, DrawItem& it) const {
        for (const auto& c : clips_) {
            const bool inside = o.isDescendantOf(c.view) ||
                                (c.content && (&o == c.content || o.isDescendantOf(c.content)));
            if (!inside) continue;
            it.clipped = true;
            it.clip = c.rect;
            return;
        }
    }

    engine::World& w_;
    float ppu_;
    bool listing_;
    uint64_t walk_ = kPrintSeed;
    size_t found_ = 0;
    std::vector<ScrollClip> clips_;
    std::vector<Entry> entries_;
};

}  // namespace

float pixelsPerUnit(engine::World& world) {
    const float size = world.camera().size;
    return size > 0 ? float(world.screen().height) / (2 * size) : 1.0f;
}

std::vector<DrawItem> buildDrawList(engine::World& world) { return Builder(world, true).build(); }

std::vector<DrawItem> buildDrawList(engine::World& world, uint64_t& print) {
    Builder b(world, true);
    std::vector<DrawItem> items = b.build();
    print = b.walkPrinted() ? b.walkPrint() : fingerprint(items);
    return items;
}

uint64_t fingerprintOf(engine::World& world) {
    Builder b(world, false);
    b.build();
    if (b.walkPrinted()) return b.walkPrint();
    uint64_t print = 0;
    buildDrawList(world, print);
    return print;
}

uint64_t fingerprint(const std::vector<DrawItem>& items) {
    uint64_t h = kPrintSeed;
    for (const auto& it : items) mixItem(h, it);
    mixIn(h, items.size());
    return h;
}

}  // namespace backend
