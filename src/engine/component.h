#pragma once
// Components: the behaviour attached to objects. The engine calls the lifecycle hooks in one fixed order
// (see World::step) and the game's classes override the ones they need.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/handle.h"
#include "engine/methods.h"
#include "engine/routine.h"

namespace engine {

class Object;
class World;
class Collider;
class OverlapStep;

/// What an overlap notification tells: the other area and its object. Either may be empty when the other
/// side has been destroyed since the areas last touched.
struct Overlap {
    Handle<Collider> other;
    Handle<Object> otherObject;
};

class Component;

namespace detail {
/// One distinct address per class: a component's exact-class tag. Inline, so every translation unit of the
/// program agrees on it.
template <class T>
struct ClassTag {
    static constexpr char id = 0;
};
template <class T>
const void* classTag() {
    return &ClassTag<T>::id;
}

/// Whether a class has its own start or update (or inherits one from a class between it and Component).
/// The frame walks only the components whose class has one: the others' hooks do nothing.
template <class T>
constexpr bool hasOwnUpdate = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
template <class T>
constexpr bool hasOwnStart = !std::is_same_v<decltype(&T::start), void (Component::*)()>;
/// The same for the overlap hooks: the overlap step tells only the components that listen.
template <class T>
constexpr bool hearsOverlaps =
    !std::is_same_v<decltype(&T::onOverlapStay), void (Component::*)(const Overlap&)> ||
    !std::is_same_v<decltype(&T::onOverlapExit), void (Component::*)(const Overlap&)>;
}  // namespace detail

class Component : public Entity {
public:
    Component() = default;
    ~Component() override = default;

    /// Class name as bound by ENGINE_COMPONENT; the by-name machinery and the script driver use it.
    virtual const char* className() const = 0;
    /// Operations callable by name. Classes without ENGINE_COMPONENT have none.
    virtual const MethodTable& methods() const;

    Object& gameObject() const { return *object_; }
    inline World& world() const;  ///< (inline in object.h)

    bool enabled() const { return enabled_; }
    /// Switching a component on or off calls onEnable/onDisable when its object is active in the hierarchy.
    void setEnabled(bool on);
    /// (Inline in object.h with destroying: the frame asks them of every component several times a frame.)
    inline bool isActiveAndEnabled() const;
    /// Destroy() was called on this component or its object; it gets no more calls and goes at frame end.
    inline bool destroying() const;

    template <class T>
    T* getComponent() const;
    /// This component as a T, or nullptr: the same answer as dynamic_cast<T*>, but the common cases (this is
    /// exactly a T, or of a class already known not to be a T) cost a compare or a short table look-up
    /// instead of the cast's walk of type names. Only a subclass of T, asked for as T, still takes the cast.
    template <class T>
    T* as();
    template <class T>
    const T* as() const {
        return const_cast<Component*>(this)->as<T>();
    }

    // --- lifecycle, overridden by the game's classes ---
    virtual void awake() {}          ///< at creation (deferred while the object is inactive)
    virtual void onEnable() {}       ///< each time it becomes enabled and active
    virtual void start() {}          ///< once, before its first update, on the frame after creation
    virtual void update() {}         ///< each frame while enabled and active
    virtual void onDisable() {}      ///< when it stops being enabled and active (also before destruction)
    virtual void onDestroy() {}      ///< at the end of the frame it was destroyed in
    virtual void onOverlapStay(const Overlap&) {}  ///< each overlap step while an area of its object overlaps
    virtual void onOverlapExit(const Overlap&) {}  ///< when that overlap ends (moved apart, switched off, destroyed)
    virtual void onTouchDown() {}    ///< a touch began on a touch area of its object
    virtual void onTouchUp() {}      ///< the touch that began on its object ended (wherever the pointer is)
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onAppQuit() {}
    virtual void onScreenResize() {}  ///< the screen took another size (a window resized, a phone turned)

    // --- later work ---
    /// Calls the operation `method` by name after `delay` seconds of game time (at the earliest on the next
    /// frame). An unknown name or a wrong argument is logged and nothing is scheduled. Dies with the component.
    void invoke(const std::string& method, double delay, const Arg& arg = {});
    void cancelInvoke(const std::string& method);
    void cancelInvokes();
    bool isInvoking(const std::string& method) const;
    /// Calls the operation at once. Logs an error line and returns false when it cannot.
    bool callMethod(const std::string& method, const Arg& arg = {});

    /// Runs the routine at once up to its first wait; the scheduler resumes it from then on.
    void startRoutine(Routine routine);
    void stopRoutines();

private:
    friend class World;
    friend class Object;
    friend class OverlapStep;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledSent_ = false;  // onEnable delivered and not yet matched by onDisable
    bool destroying_ = false;
    bool inBatch_ = false;      // built by a template or scene that has not finished yet
    uint64_t createdFrame_ = 0;
    // detail::classTag of the class it was made as, and whether that class has its own update and start;
    // set by Object::addComponent, the only way a component joins an object.
    const void* classTag_ = nullptr;
    bool updates_ = true;
    bool starts_ = true;
    bool hearsOverlaps_ = true;
};

namespace detail {
/// Which exact classes derive from T, learnt from one cast per class: whether dynamic_cast<T*> succeeds
/// depends only on the object's class, never on the instance. Per thread, so worlds on different threads
/// never share a table; the few dozen component classes keep each table short.
template <class T>
bool derivesFrom(const void* exactTag, Component* sample) {
    thread_local std::vector<std::pair<const void*, bool>> known;
    for (const auto& [tag, yes] : known)
        if (tag == exactTag) return yes;
    const bool yes = dynamic_cast<T*>(sample) != nullptr;
    known.emplace_back(exactTag, yes);
    return yes;
}
}  // namespace detail

template <class T>
T* Component::as() {
    if constexpr (std::is_base_of_v<Component, T>) {
        if (classTag_ == detail::classTag<T>()) return static_cast<T*>(this);
        if constexpr (std::is_final_v<T>) return nullptr;
    }
    // Not made as a T: it is one only as a subclass (or, for an interface beside Component, a sibling base).
    return detail::derivesFrom<T>(classTag_, this) ? dynamic_cast<T*>(this) : nullptr;
}

}  // namespace engine
