#pragma once
// Objects: a name, an active flag, a transform, ordered children and components. Created and destroyed only
// through the World; referenced through Handle<Object>.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class World;

class Object : public Entity {
public:
    Object(World& world, std::string name);
    ~Object() override;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // --- activation ---
    bool activeSelf() const { return active_; }
    /// Its own flag and every ancestor's are on. Kept up to date when a flag or a parent changes, because the
    /// frame asks it of every component several times a frame.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating calls (the first time) awake, then onEnable, on the components that become active;
    /// deactivating calls onDisable and ends their routines.
    void setActive(bool on);
    bool destroying() const { return destroying_; }

    // --- transform: 2D with depth. Rotation about z turns positions; x and y angles are carried along
    //     for the callers that read them back, but a 2D engine draws them as zero. ---
    const Vec3& localPosition() const { return localPos_; }
    void setLocalPosition(const Vec3& p) {
        localPos_ = p;
        placed();
    }
    const Vec3& localEuler() const { return localEuler_; }
    void setLocalEuler(const Vec3& e) {
        localEuler_ = e;
        turned();
    }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        placed();
    }
    Vec3 position() const;  ///< world position
    void setPosition(const Vec3& world);
    Vec3 euler() const;  ///< world Euler angles in degrees
    void setEuler(const Vec3& world);
    Vec3 lossyScale() const;
    /// From this object's local space to world space, and back.
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    void rotateZ(float degrees) {
        localEuler_.z += degrees;
        turned();
    }

    /// When the world transform last changed, as a tick of the world's transform clock (which only goes
    /// forward, so an unchanged tick means an unchanged world transform). A change of an ancestor counts:
    /// every change is carried down the subtree when it is made, so asking costs no walk up the chain, which
    /// the overlap step does for every area every frame. `originChangedAt` leaves out this object's own
    /// rotation, which turns everything about the origin but not the origin itself nor the scale (a centred
    /// square or circle does not move when its own object turns).
    uint64_t transformChangedAt() const { return std::max(originChangedAt(), turnedAt_); }
    uint64_t originChangedAt() const { return std::max(placedAt_, aboveAt_); }

    // --- hierarchy ---
    Object* parent() const { return parent_; }
    /// Re-parents as the last child; nullptr makes it a scene root. With keepWorld the world position,
    /// rotation and scale are kept, otherwise the local values are.
    void setParent(Object* parent, bool keepWorld = false);
    size_t childCount() const { return children_.size(); }
    Object* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Object*>& children() const { return children_; }
    /// Direct child by name, or nullptr.
    Object* findChild(const std::string& name) const;
    int siblingIndex() const;
    bool isDescendantOf(const Object* ancestor) const;

    /// Survives scene loads (only meaningful for scene roots).
    void keepAcrossLoads() { kept_ = true; }
    bool kept() const;

    // --- components ---
    template <class T, class... A>
    T& addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        c->classTag_ = detail::classTag<T>();
        c->updates_ = detail::hasOwnUpdate<T>;
        c->starts_ = detail::hasOwnStart<T>;
        c->hearsOverlaps_ = detail::hearsOverlaps<T>;
        mayHearOverlaps_ = mayHearOverlaps_ || detail::hearsOverlaps<T>;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = c->template as<T>(); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = c->template as<T>(); t && !c->destroying_) out.push_back(t);
        return out;
    }
    /// First component of this class on the object or any descendant, depth first.
    template <class T>
    T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    Component* getComponentByClass(const std::string& className) const;
    /// A component of a class with overlap hooks was added at some time (it may have gone since): the
    /// overlap step passes the others by without looking at their components.
    bool mayHearOverlaps() const { return mayHearOverlaps_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    void attach(std::unique_ptr<Component> c);
    /// Works out activeInHierarchy again for this object and its subtree, from the parent's.
    void refreshActiveInHierarchy();

    World* world_;
    std::string name_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool dead_ = false;  // destroyed; deleted at the next compaction
    bool kept_ = false;
    bool mayHearOverlaps_ = false;
    Vec3 localPos_{0, 0, 0};
    Vec3 localEuler_{0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    // Transform clock ticks: the newest change of this object's own position, scale or parent, of its own
    // rotation (kept apart: an own turn leaves the origin where it is), and of any ancestor's transform.
    uint64_t placedAt_ = 0;
    uint64_t turnedAt_ = 0;
    uint64_t aboveAt_ = 0;
    uint64_t* transformClock_;  // the world's
    void placed() {
        placedAt_ = ++*transformClock_;
        carryDown(placedAt_);
    }
    void turned() {
        turnedAt_ = ++*transformClock_;
        carryDown(turnedAt_);
    }
    void carryDown(uint64_t tick) {
        for (Object* c : children_) {
            c->aboveAt_ = tick;
            c->carryDown(tick);
        }
    }
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

inline bool Component::destroying() const { return destroying_ || object_->destroying(); }

inline World& Component::world() const { return object_->world(); }

inline bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying() && object_->activeInHierarchy();
}

}  // namespace engine
