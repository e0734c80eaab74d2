/*
 * Holds delayed calls, delayed destructions and routines, and runs those that are due by the
 * shared clock `time_`. Calls and routines carry the number of the frame in which they were queued
 * or last ran, so work added during a phase waits for a later frame. Both phases gather what they
 * will run before entering game code, because that code may schedule, start or stop more. A
 * routine takes its first step in startRoutine; after that runRoutines tests its wait and resume
 * records the next one.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/world.h"

namespace engine {

namespace {
// Due times are sums of frame steps; a call due "now" must not slip a frame on rounding.
constexpr double kEps = 1e-9;

template <class V, class P>
void eraseIf(V& v, P pred) {
    // Survivors keep their order, which is what keeps `routines_` in starting order.
    v.erase(std::remove_if(v.begin(), v.end(), pred), v.end());
}
}  // namespace

void Routine::promise_type::unhandled_exception() {
    // Routines are game code running between frames; an escaped exception is a bug we want to see at once.
    std::fprintf(stderr, "fatal: exception escaped a routine\n");
    std::terminate();
}

// ---------------------------------------------------------------- delayed calls

void Scheduler::scheduleCall(Component* owner, const std::string& method, double delay, const Arg& arg) {
    const MethodTable::Entry* e = owner->methods().find(method);
    if (!e) {
        log_.error(std::string(owner->className()) + " on " + owner->gameObject().name() +
                   " cannot schedule unknown operation \"" + method + "\"");
        return;
    }
    if (!MethodTable::accepts(e->kind, arg)) {
        log_.error(std::string(owner->className()) + "." + method + " takes " + argKindName(e->kind) + ", not " +
                   describeArg(arg));
        return;
    }
    // A negative delay counts as 0: at time 2.0 a delay of -1 is due at 2.0, and the stored frame
    // still holds it back until the next one.
    calls_.push_back({owner, method, arg, time_.time + std::max(0.0, delay), time_.frame, order_++});
}

void Scheduler::cancelCalls(Component* owner, const std::string* method) {
    Handle<Component> h(owner);
    eraseIf(calls_, [&](const Call& c) { return c.owner == h && (!method || c.method == *method); });
}

bool Scheduler::hasCall(const Component* owner, const std::string& method) const {
    Handle<Component> h(const_cast<Component*>(owner));
    for (const auto& c : calls_)
        if (c.owner == h && c.method == method) return true;
    return false;
}

void Scheduler::destroyLater(Object* obj, double delay) { delayedDestroys_.push_back({obj, time_.time + delay}); }

void Scheduler::runCalls(World& world) {
    // Delayed destructions are due on time, like calls.
    for (auto& d : delayedDestroys_)
        if (d.due <= time_.time + kEps)
            if (Object* o = d.target.get()) world.destroy(o);
    eraseIf(delayedDestroys_, [&](const DelayedDestroy& d) { return d.due <= time_.time + kEps || !d.target; });

    std::vector<Call> due;
    for (const auto& c : calls_)
        if (c.frame < time_.frame && c.due <= time_.time + kEps) due.push_back(c);
    if (due.empty()) return;
    // Removed before any of them runs, with the same test as above, so a method may schedule
    // itself again and hasCall no longer sees the call being run.
    eraseIf(calls_, [&](const Call& c) { return c.frame < time_.frame && c.due <= time_.time + kEps; });
    // Calls due at 1.5 (order 7), 1.5 (order 3) and 1.2 (order 9) run as 9, 3, 7.
    std::stable_sort(due.begin(), due.end(),
                     [](const Call& a, const Call& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& c : due) {
        Component* owner = c.owner.get();
        if (!owner || owner->destroying()) continue;  // pending calls die with their component
        owner->callMethod(c.method, c.arg);
    }
}

// ---------------------------------------------------------------- routines

void Scheduler::startRoutine(Component* owner, Routine r) {
    if (!r.valid() || !owner || owner->destroying()) return;
    auto entry = std::make_unique<RoutineEntry>();
    entry->owner = owner;
    entry->routine = std::move(r);
    entry->order = order_++;
    // The entry lives on the heap, so this pointer holds even if the first step starts another
    // routine and the vector grows.
    RoutineEntry* e = entry.get();
    routines_.push_back(std::move(entry));
    resume(*e);
}

void Scheduler::resume(RoutineEntry& e) {
    // The entry may be stopped from inside its own step (its object deactivated, say); the frame is only
    // destroyed once the step has returned.
    RoutineEntry* outer = running_;
    running_ = &e;
    // Cleared so that a wait from the previous step is not taken for a new one.
    e.routine.promise().waitKind = Routine::WaitKind::None;
    e.routine.resume();
    running_ = outer;
    if (e.stopRequested || e.routine.done()) {
        end(e);
        return;
    }
    e.frame = time_.frame;
    auto& p = e.routine.promise();
    // Seconds count from this step, not from the previous due time: Wait{0.5} reached at 3.0 is
    // due at 3.5.
    e.due = p.waitKind == Routine::WaitKind::Seconds ? time_.time + std::max(0.0, p.waitSeconds) : time_.time;
}

void Scheduler::end(RoutineEntry& e) {
    e.routine.reset();
    // Only marked here, so loops over the list and the pointers in a snapshot stay valid until
    // dropEnded.
    e.dead = true;
}

void Scheduler::dropEnded() {
    eraseIf(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return e->dead; });
}

void Scheduler::stopRoutines(Component* owner) {
    Handle<Component> h(owner);
    for (auto& e : routines_) {
        if (e->dead || !(e->owner == h)) continue;
        // resume or runRoutines reads the flag once control is back from the step or the
        // predicate.
        if (running_ == e.get() || e->resuming) e->stopRequested = true;
        else end(*e);
    }
}

void Scheduler::runRoutines() {
    std::vector<RoutineEntry*> snapshot;
    snapshot.reserve(routines_.size());
    for (auto& e : routines_)
        if (!e->dead) snapshot.push_back(e.get());
    for (auto* e : snapshot) {
        if (e->dead || e->frame >= time_.frame) continue;
        Component* owner = e->owner.get();
        if (!owner || owner->destroying() || !owner->gameObject().activeInHierarchy()) {
            end(*e);
            continue;
        }
        auto& p = e->routine.promise();
        bool ready = false;
        if (p.waitKind == Routine::WaitKind::Until) {
            // The predicate is stored in the routine's own frame, so ending the routine during the
            // test would destroy the function being run.
            e->resuming = true;
            ready = !p.waitUntil || p.waitUntil();
            e->resuming = false;
            if (e->stopRequested) {
                end(*e);
                continue;
            }
        } else {
            ready = e->due <= time_.time + kEps;
        }
        if (ready) resume(*e);
    }
    dropEnded();
}

}  // namespace engine
