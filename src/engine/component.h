#pragma once
// Components: the behaviour attached to objects. The engine calls the lifecycle hooks in one fixed order
// (see World::step) and the game's classes override the ones they need.
#include <string>

#include "engine/handle.h"
#include "engine/methods.h"
#include "engine/routine.h"

namespace engine {

class Object;
class World;
class Collider;

/// What an overlap notification tells: the other area and its object. Either may be empty when the other
/// side has been destroyed since the areas last touched.
struct Overlap {
    Handle<Collider> other;
    Handle<Object> otherObject;
};

class Component : public Entity {
public:
    Component() = default;
    ~Component() override = default;

    /// Class name as bound by ENGINE_COMPONENT; the by-name machinery and the script driver use it.
    virtual const char* className() const = 0;
    /// Operations callable by name. Classes without ENGINE_COMPONENT have none.
    virtual const MethodTable& methods() const;

    Object& gameObject() const { return *object_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    /// Switching a component on or off calls onEnable/onDisable when its object is active in the hierarchy.
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    /// Destroy() was called on this component or its object; it gets no more calls and goes at frame end.
    bool destroying() const;

    template <class T>
    T* getComponent() const;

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
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledSent_ = false;  // onEnable delivered and not yet matched by onDisable
    bool destroying_ = false;
    bool inBatch_ = false;      // built by a template or scene that has not finished yet
    uint64_t createdFrame_ = 0;
};

}  // namespace engine
