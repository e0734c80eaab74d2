#pragma once
// The scheduler: delayed calls by method name, delayed destructions and routines. The world runs it in
// two phases of its frame (calls, then routines); everything it holds refers to its owners by handle, so
// a pending call or a waiting routine simply ends when its component goes.
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_time.h"
#include "engine/handle.h"
#include "engine/methods.h"
#include "engine/routine.h"

namespace engine {

class Component;
class Log;
class Object;
class World;

class Scheduler {
public:
    Scheduler(const FrameTime& time, Log& log) : time_(time), log_(log) {}

    /// Calls `method` on the owner after `delay` seconds of game time, at the earliest on the next frame.
    /// An unknown operation or a wrong argument is logged and nothing is scheduled.
    void scheduleCall(Component* owner, const std::string& method, double delay, const Arg& arg);
    /// Drops the owner's pending calls of that operation, or all of them when `method` is null.
    void cancelCalls(Component* owner, const std::string* method);
    bool hasCall(const Component* owner, const std::string& method) const;
    void clearCalls() { calls_.clear(); }
    size_t callCount() const { return calls_.size(); }

    /// Destroys the object once `delay` seconds of game time have passed (in the calls phase).
    void destroyLater(Object* obj, double delay);

    /// Runs the routine at once up to its first wait; runRoutines resumes it from then on.
    void startRoutine(Component* owner, Routine r);
    void stopRoutines(Component* owner);
    /// Ends, at once, every routine whose owner is gone or for which `dead` holds (the world calls this when
    /// it compacts its lists, before it deletes the components).
    template <class Pred>
    void endRoutinesOf(Pred dead) {
        for (auto& e : routines_)
            if (!e->dead && (!e->owner || dead(e->owner.get()))) end(*e);
        dropEnded();
    }
    void clearRoutines() { routines_.clear(); }
    size_t routineCount() const { return routines_.size(); }

    /// Frame phase "calls": due delayed destructions, then due calls by due time and scheduling order.
    void runCalls(World& world);
    /// Frame phase "routines": routines whose wait is over, in the order they waited.
    void runRoutines();

private:
    struct Call {
        Handle<Component> owner;
        std::string method;
        Arg arg;
        double due;
        uint64_t frame;  // scheduled during this frame: not run before the next
        uint64_t order;
    };
    struct RoutineEntry {
        Handle<Component> owner;
        Routine routine;
        double due = 0;
        uint64_t frame = 0;
        uint64_t order = 0;
        bool dead = false;
        bool stopRequested = false;
        bool resuming = false;  // its wait predicate is being tested
    };
    struct DelayedDestroy {
        Handle<Object> target;
        double due;
    };

    void resume(RoutineEntry& e);
    static void end(RoutineEntry& e);
    void dropEnded();

    const FrameTime& time_;
    Log& log_;
    std::vector<Call> calls_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t order_ = 0;
    RoutineEntry* running_ = nullptr;
};

}  // namespace engine
