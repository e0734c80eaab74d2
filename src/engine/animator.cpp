#include "engine/animator.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/world.h"

namespace engine {

namespace {
// A component on its way out (destroyed itself, or its object was) still resolves until the frame ends, but
// gets no more calls.
bool leaving(const Component& c) { return c.destroying() || c.gameObject().destroying(); }
}  // namespace

Vec3 AnimationClip::sample(const std::vector<Key>& keys, float t) {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        if (t > b.time) continue;
        const Key& a = keys[i - 1];
        const float span = b.time - a.time;
        return span > 0 ? lerp(a.value, b.value, (t - a.time) / span) : b.value;
    }
    return keys.back().value;
}

void Animator::bindMethods(MethodTable& t) { t.add("SetTrigger", &Animator::setTrigger); }

void Animator::awake() {
    world().registerAnimated(this, [this](float dt) { tick(dt); });
}

void Animator::setTrigger(const std::string& trigger) {
    history_.push_back(trigger);
    if (clips.find(trigger) == clips.end()) {
        world().log().warning("Animator on " + gameObject().name() + ": no clip for trigger \"" + trigger + "\"");
        return;
    }
    current_ = trigger;
    t_ = 0;
    running_ = true;
    fresh_ = true;
    ++playId_;
}

void Animator::tick(float dt) {
    if (!running_ || leaving(*this)) return;
    auto it = clips.find(current_);
    if (it == clips.end()) {  // the clip was removed from the table while it played
        running_ = false;
        return;
    }
    // Copy: an event may replace the clip table or fire another trigger.
    const AnimationClip clip = it->second;
    const float length = std::max(clip.length, 0.0f);
    float from = t_;
    float to = t_ + std::max(dt, 0.0f);
    const uint64_t id = playId_;

    if (clip.loop && length > 0) {
        // Fire each loop's events up to the end, then wrap; a long frame may cross several loops.
        while (to >= length) {
            t_ = length;
            if (!apply(clip, from, length, id)) return;
            to -= length;
            from = 0;
            fresh_ = true;  // the new loop's events at time 0 are due
        }
        t_ = to;
        apply(clip, from, to, id);
        return;
    }
    if (to >= length) {
        to = length;
        running_ = false;  // holds the last frame: the final apply below samples the end of every track
    }
    t_ = to;
    apply(clip, from, to, id);
}

bool Animator::apply(const AnimationClip& c, float from, float to, uint64_t id) {
    Object& obj = gameObject();
    const Handle<Component> self(this);
    const Handle<Object> objHandle(&obj);

    for (const auto& track : c.tracks) {
        if (track.keys.empty()) continue;
        const Vec3 v = AnimationClip::sample(track.keys, to);
        switch (track.channel) {
            case AnimationClip::Channel::LocalPosition: obj.setLocalPosition(v); break;
            case AnimationClip::Channel::LocalScale:
            case AnimationClip::Channel::WidgetScale: obj.setLocalScale(v); break;
            case AnimationClip::Channel::LocalEulerZ: {
                Vec3 e = obj.localEuler();
                e.z = v.x;
                obj.setLocalEuler(e);
                break;
            }
            case AnimationClip::Channel::SpriteColorAlpha:
                if (auto* sr = obj.getComponent<SpriteRenderer>()) sr->color.a = v.x;
                break;
        }
    }

    // Activations and events that this step crosses, in time order (activations first on a tie, so an event
    // sees the objects its frame shows). The window is (from, to]; at the start of a clip or loop it also
    // takes its first instant, so keys at time 0 are not lost.
    const bool includeFrom = fresh_;
    fresh_ = false;
    auto inWindow = [&](float time) { return (time > from || (includeFrom && time >= from)) && time <= to; };
    struct Due {
        float time;
        int kind;  // 0 activation, 1 event
        size_t index;
    };
    std::vector<Due> due;
    for (size_t i = 0; i < c.activations.size(); ++i)
        if (inWindow(c.activations[i].time)) due.push_back({c.activations[i].time, 0, i});
    for (size_t i = 0; i < c.events.size(); ++i)
        if (inWindow(c.events[i].time)) due.push_back({c.events[i].time, 1, i});
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.time != b.time ? a.time < b.time : a.kind < b.kind;
    });

    World& w = world();
    for (const Due& d : due) {
        // Whatever ran last may have switched us off, destroyed us or fired another trigger: then the rest
        // of this clip's keys no longer belong to what is playing.
        Object* o = objHandle.get();
        if (!self.alive() || !o || leaving(*this) || playId_ != id) return false;
        if (!isActiveAndEnabled()) return false;
        if (d.kind == 0) {
            const auto& a = c.activations[d.index];
            Object* target = a.child.empty() ? o : findPath(*o, a.child);
            if (!target) {
                w.log().error("Animator on " + o->name() + ": no child \"" + a.child + "\" to switch");
                continue;
            }
            target->setActive(a.active);
        } else {
            const auto& e = c.events[d.index];
            fireEvent(*o, e.method, e.arg);
        }
    }
    return self.alive() && !leaving(*this) && playId_ == id && isActiveAndEnabled();
}

Object* Animator::findPath(Object& root, const std::string& path) {
    // "a/b" walks down through named children, as clip paths do.
    Object* cur = &root;
    size_t pos = 0;
    while (cur && pos <= path.size()) {
        const size_t slash = path.find('/', pos);
        const std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        cur = cur->findChild(part);
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    return cur;
}

void Animator::fireEvent(Object& obj, const std::string& method, const Arg& arg) {
    // Like an animation event: every component of the object that knows the name gets the call.
    std::vector<Handle<Component>> receivers;
    for (const auto& c : obj.components())
        if (!leaving(*c) && c->methods().find(method)) receivers.emplace_back(c.get());
    if (receivers.empty()) {
        world().log().error("Animator on " + obj.name() + ": no component has method \"" + method + "\"");
        return;
    }
    for (const auto& h : receivers)
        if (Component* c = h.get(); c && !leaving(*c)) c->callMethod(method, arg);
}

}  // namespace engine
