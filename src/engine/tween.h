#pragma once
// Tweens: small actions that map elapsed time to t in [0, 1], shaped by an easing function, and drive an
// object's position, scale or rotation. They run in the animation phase of the frame on scaled time, die
// with their object, and may call an operation by name when they finish.
#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace engine {

class Object;
class Component;
class World;

enum class Ease { Linear, InSine, OutExpo };
/// The easing curve: ease(0) = 0 and ease(1) = 1 for every curve.
float ease(Ease e, float t);

class Tween {
public:
    enum class Kind { MoveXY, Move, Scale, RotateZBy };

    Tween& setDelay(float seconds) { delay_ = seconds; return *this; }
    Tween& setEase(Ease e) { ease_ = e; return *this; }
    /// Repeats for ever (until the object goes or the tween is cancelled).
    Tween& setLoop() { loop_ = true; return *this; }
    /// Duration from a speed in units per second (world units, scale-vector length, or turns per second),
    /// computed from the distance when the tween starts moving.
    Tween& setSpeed(float unitsPerSecond) { speed_ = unitsPerSecond; return *this; }
    /// Calls the operation by name on the component when the tween completes.
    Tween& setOnComplete(Component& target, const std::string& method);

    bool finished() const { return finished_; }
    void cancel() { finished_ = true; }
    Handle<Object> target() const { return target_; }
    Kind kind() const { return kind_; }

private:
    friend class Tweens;
    Tween(Kind k, Object& target, Vec3 to, float duration);
    void tick(float dt, World& world);
    void begin(Object& obj);
    void apply(Object& obj, float k) const;

    Kind kind_;
    Handle<Object> target_;
    Vec3 from_{}, to_{};
    float duration_;
    float delay_ = 0;
    float elapsed_ = 0;
    float speed_ = 0;
    float turns_ = 0;  // RotateZBy: the turns asked for (to_ becomes the end angle when it starts)
    Ease ease_ = Ease::Linear;
    bool loop_ = false;
    bool started_ = false;
    bool finished_ = false;
    Handle<Component> completeTarget_;
    std::string completeMethod_;
};

class Tweens {
public:
    explicit Tweens(World& world) : world_(world) {}
    /// World x and y towards `to` (z unchanged).
    Tween& moveXY(Object& obj, const Vec3& to, float duration);
    /// World position towards `to`.
    Tween& move(Object& obj, const Vec3& to, float duration);
    /// Local scale towards `to`.
    Tween& scale(Object& obj, const Vec3& to, float duration);
    /// Turns the object about the screen axis by `turns` full turns (positive: counter-clockwise).
    Tween& rotateZBy(Object& obj, float turns, float duration);
    void cancelAll(Object& obj);
    bool isTweening(const Object& obj) const;
    size_t count() const { return list_.size(); }
    void tick(float dt);
    /// Drops every tween (safe from a completion call: they are only marked then).
    void clear();

private:
    Tween& add(std::unique_ptr<Tween> t);
    World& world_;
    std::vector<std::unique_ptr<Tween>> list_;
    bool ticking_ = false;
};

}  // namespace engine
