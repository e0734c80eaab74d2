/*
 * Keeps a tree of objects that store values local to their parent; world position, angles and
 * scale are worked out on request by walking up the chain. Two things are pushed down instead, so
 * that reading them needs no walk: the active-in-hierarchy flag and the transform clock tick. So a
 * transform change has to end in placed() or turned(), and a change of active_ or parent_ in
 * refreshActiveInHierarchy().
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

Vec3 turnZ(const Vec3& v, float degrees) {
    if (degrees == 0) return v;
    const float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

Object::Object(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transformClock_(&world.transformClock_) {}

Object::~Object() = default;

void Object::refreshActiveInHierarchy() {
    // Reads the parent's stored value, so the parent has to be refreshed first; the recursion runs
    // top down for that reason.
    const bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // the subtree below follows this object's value, so it is right too
    activeInHierarchy_ = now;
    for (Object* c : children_) c->refreshActiveInHierarchy();
}

void Object::setActive(bool on) {
    if (active_ == on) return;
    const bool before = activeInHierarchy();
    active_ = on;
    refreshActiveInHierarchy();
    const bool after = activeInHierarchy();
    // Under an inactive parent the own flag changes but the result stays false, so the world is
    // not told.
    if (before != after) world_->activationChanged(this, after);
}

// Only the root's flag counts: one set on a child has no effect until that child is a root itself.
bool Object::kept() const {
    const Object* root = this;
    while (root->parent_) root = root->parent_;
    return root->kept_;
}

Vec3 Object::position() const { return parent_ ? parent_->transformPoint(localPos_) : localPos_; }

void Object::setPosition(const Vec3& world) {
    localPos_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    placed();
}

Vec3 Object::euler() const { return parent_ ? parent_->euler() + localEuler_ : localEuler_; }

void Object::setEuler(const Vec3& world) {
    localEuler_ = parent_ ? world - parent_->euler() : world;
    turned();
}

Vec3 Object::lossyScale() const {
    if (!parent_) return localScale_;
    const Vec3 p = parent_->lossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

Vec3 Object::transformPoint(const Vec3& local) const {
    // Walk up the chain once: each level scales, turns and moves the point into its parent's space.
    Vec3 p = local;
    // With scale 2, a turn of 90 degrees and position (5, 0), the point (1, 0) becomes (2, 0),
    // then (0, 2), then (5, 2).
    for (const Object* o = this; o; o = o->parent_) {
        p = {p.x * o->localScale_.x, p.y * o->localScale_.y, p.z * o->localScale_.z};
        p = turnZ(p, o->localEuler_.z);
        p = p + o->localPos_;
    }
    return p;
}

// Takes off the chain's total move, turn and scale, in that order: (5, 2) in the example above
// goes to (0, 2), (2, 0), (1, 0). An axis with zero scale gives 0 instead of dividing.
Vec3 Object::inverseTransformPoint(const Vec3& world) const {
    const Vec3 p = position();
    const Vec3 turned = turnZ(world - p, -euler().z);
    const Vec3 s = lossyScale();
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(turned.x, s.x), div(turned.y, s.y), div(turned.z, s.z)};
}

void Object::setParent(Object* parent, bool keepWorld) {
    if (parent == parent_) {
        // Unity-style re-parenting to the same parent still moves the child to the end.
        if (parent) {
            auto& sib = parent->children_;
            sib.erase(std::find(sib.begin(), sib.end(), this));
            sib.push_back(this);
        }
        return;
    }
    // A cycle would make every walk up the parents endless, so it is refused before anything has
    // changed.
    if (parent && (parent == this || parent->isDescendantOf(this))) {
        world_->log().error("cannot make " + name_ + " a child of its own descendant " + parent->name_);
        return;
    }
    const bool wasActive = activeInHierarchy();
    Vec3 wp, we, ws;
    // World values have to be read while the old parent is still linked.
    if (keepWorld) {
        wp = position();
        we = euler();
        ws = lossyScale();
    }
    if (parent_) {
        auto& sib = parent_->children_;
        // Relies on parent_ and the parent's children_ agreeing: erasing at end() would be
        // undefined.
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    placed();  // a new chain above: whatever it holds, this tick is newer than any of it
    refreshActiveInHierarchy();
    if (keepWorld) {
        setPosition(wp);
        setEuler(we);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        // World scale 4 under a parent of scale 2 gives local 2. The field is written directly, so
        // placed() must follow to stamp the change.
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        placed();
    }
    const bool nowActive = activeInHierarchy();
    // Told last, when links, flags and transform are already final.
    if (wasActive != nowActive) world_->activationChanged(this, nowActive);
}

Object* Object::findChild(const std::string& name) const {
    for (auto* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

int Object::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

bool Object::isDescendantOf(const Object* ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

Component* Object::getComponentByClass(const std::string& className) const {
    for (auto& c : components_)
        if (!c->destroying_ && className == c->className()) return c.get();
    return nullptr;
}

// The raw pointer is taken before the move empties c, and the component is owned and linked before
// the world hears of it.
void Object::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    world_->componentAdded(raw);
}

}  // namespace engine
