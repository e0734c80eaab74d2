#include "engine/tween.h"

#include <cmath>
#include <numbers>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/world.h"

namespace engine {

namespace {
// A component on its way out (destroyed itself, or its object was) still resolves until the frame ends, but
// gets no more calls.
bool leaving(const Component& c) { return c.destroying() || c.gameObject().destroying(); }

// Float sums of a fixed step drift by a few ulps: 60 steps of 1/60 s can add up to just under 1 s. Treat
// that as arrived, so a one-second tween ends on frame 60 and not on frame 61.
constexpr float kArriveSlack = 1e-5f;
}  // namespace

float ease(Ease e, float t) {
    // The endpoints are pinned: callers rely on ease(0) == 0 and ease(1) == 1 exactly, and cos(pi/2) in
    // float is not quite 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * std::numbers::pi_v<float> / 2.0f);
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    }
    return t;
}

Tween::Tween(Kind k, Object& target, Vec3 to, float duration)
    : kind_(k), target_(&target), to_(to), duration_(duration) {}

Tween& Tween::setOnComplete(Component& target, const std::string& method) {
    completeTarget_ = Handle<Component>(&target);
    completeMethod_ = method;
    return *this;
}

void Tween::begin(Object& obj) {
    started_ = true;
    elapsed_ = 0;
    switch (kind_) {
        case Kind::MoveXY:
            from_ = obj.position();
            to_.z = from_.z;  // only x and y move
            break;
        case Kind::Move: from_ = obj.position(); break;
        case Kind::Scale: from_ = obj.localScale(); break;
        case Kind::RotateZBy:
            // to_.x holds the turns until now; from here on to_ is the end Euler angle.
            from_ = obj.localEuler();
            turns_ = to_.x;
            to_ = {from_.x, from_.y, from_.z + turns_ * 360.0f};
            break;
    }
    if (speed_ > 0) {
        float dist = kind_ == Kind::RotateZBy ? std::fabs(turns_) : distance(from_, to_);
        duration_ = dist / speed_;
    }
}

void Tween::apply(Object& obj, float k) const {
    const Vec3 v = from_ + (to_ - from_) * k;
    switch (kind_) {
        case Kind::MoveXY:
        case Kind::Move: obj.setPosition(v); break;
        case Kind::Scale: obj.setLocalScale(v); break;
        case Kind::RotateZBy: obj.setLocalEuler(v); break;
    }
}

void Tween::tick(float dt, World& /*world*/) {
    if (finished_) return;
    Object* obj = target_.get();
    if (!obj || obj->destroying()) {
        finished_ = true;  // the object went: nothing to finish, nobody to tell
        return;
    }
    if (!started_) {
        if (delay_ > 0) {
            delay_ -= dt;
            if (delay_ > 0) return;
            dt = -delay_;  // the part of this frame after the delay ran out moves the object already
            delay_ = 0;
        }
        begin(*obj);
    }
    elapsed_ += dt;
    if (elapsed_ + kArriveSlack < duration_) {
        apply(*obj, ease(ease_, elapsed_ / duration_));
        return;
    }
    if (loop_) {
        // Restart from the start value; keep the overshoot so a loop's period stays exact.
        if (duration_ > 0) {
            elapsed_ = std::fmod(elapsed_, duration_);
            if (elapsed_ + kArriveSlack >= duration_) elapsed_ = 0;
            apply(*obj, ease(ease_, elapsed_ / duration_));
        } else {
            apply(*obj, 1);
        }
        return;
    }
    apply(*obj, 1);
    // The end value is exact: set it directly instead of trusting from + (to - from) * 1.
    switch (kind_) {
        case Kind::MoveXY:
        case Kind::Move: obj->setPosition(to_); break;
        case Kind::Scale: obj->setLocalScale(to_); break;
        case Kind::RotateZBy: obj->setLocalEuler(to_); break;
    }
    finished_ = true;
    if (!completeMethod_.empty()) {
        Component* c = completeTarget_.get();
        if (c && !leaving(*c)) c->callMethod(completeMethod_);
    }
}

Tween& Tweens::add(std::unique_ptr<Tween> t) {
    list_.push_back(std::move(t));
    return *list_.back();
}

Tween& Tweens::moveXY(Object& obj, const Vec3& to, float duration) {
    return add(std::unique_ptr<Tween>(new Tween(Tween::Kind::MoveXY, obj, to, duration)));
}

Tween& Tweens::move(Object& obj, const Vec3& to, float duration) {
    return add(std::unique_ptr<Tween>(new Tween(Tween::Kind::Move, obj, to, duration)));
}

Tween& Tweens::scale(Object& obj, const Vec3& to, float duration) {
    return add(std::unique_ptr<Tween>(new Tween(Tween::Kind::Scale, obj, to, duration)));
}

Tween& Tweens::rotateZBy(Object& obj, float turns, float duration) {
    return add(std::unique_ptr<Tween>(new Tween(Tween::Kind::RotateZBy, obj, Vec3{turns, 0, 0}, duration)));
}

void Tweens::cancelAll(Object& obj) {
    const Handle<Object> h(&obj);
    for (auto& t : list_)
        if (t->target_ == h) t->finished_ = true;
}

bool Tweens::isTweening(const Object& obj) const {
    const Handle<Object> h(const_cast<Object*>(&obj));
    for (auto& t : list_)
        if (!t->finished_ && t->target_ == h && t->target_.alive()) return true;
    return false;
}

void Tweens::clear() {
    if (ticking_) {
        // Called from a completion callback: the tick loop still walks the list, so only mark them.
        for (auto& t : list_) t->finished_ = true;
        return;
    }
    list_.clear();
}

void Tweens::tick(float dt) {
    // Walk only the tweens that existed when the tick began: one made by a completion call starts on the
    // next tick. Indexes stay valid while the list grows; nothing is removed until the walk is over.
    const size_t n = list_.size();
    ticking_ = true;
    for (size_t i = 0; i < n; ++i) list_[i]->tick(dt, world_);
    ticking_ = false;
    std::erase_if(list_, [](const std::unique_ptr<Tween>& t) { return t->finished_; });
}

}  // namespace engine
