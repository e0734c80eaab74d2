#pragma once
// State that lives exactly one run of the application: choices made on one screen and read on the next, the
// one live instance of a long-lived service. The world owns it (World::run()), so a new world is a new run
// and nothing of this kind is process-wide: two worlds, one after the other or side by side, never see each
// other's values, and no test or tool has to put anything back by hand.
//
// The container is keyed by type. get<T>() makes a T, value-initialised, on first use and returns the same
// one for the rest of the run. A per-run type is plain data owned by the class that uses it (a struct of
// flags, a component's nested per-run struct); it holds references to objects only as handles.
//
// Lifetime: the world destroys its objects and components first, with the normal lifecycle, and its run
// state after them. So a component may read and write run state up to and including its onDisable and
// onDestroy during the world's teardown, and a handle kept in run state simply reads as empty by then.
// Per-run objects go in the reverse order of their creation and must not reach for run state themselves
// while they are being destroyed.
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/handle.h"

namespace engine {

class RunState {
public:
    RunState() = default;
    ~RunState() {
        while (!slots_.empty()) slots_.pop_back();
    }
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    /// The run's T, made on first use. The reference stays valid until the world is destroyed.
    template <class T>
    T& get() {
        const std::type_index key(typeid(T));
        for (auto& [type, slot] : slots_)
            if (type == key) return static_cast<Held<T>&>(*slot).value;
        // Made before it is filed, so a T whose constructor asks for another per-run type files that one first.
        auto held = std::make_unique<Held<T>>();
        T& value = held->value;
        slots_.emplace_back(key, std::move(held));
        return value;
    }

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class T>
    struct Held final : Slot {
        T value{};
    };
    // Creation order; a run holds a handful of types, so a linear search beats any map.
    std::vector<std::pair<std::type_index, std::unique_ptr<Slot>>> slots_;
};

/// The long-lived service: "the first instance is kept across scene loads; a later copy destroys itself",
/// per run. `slot` is the run's handle to the live instance (a field of some per-run struct). When it is
/// empty, `self` claims it and its object is kept across scene loads; when it holds another live instance,
/// `self`'s object is destroyed at the end of the frame. Returns true when `self` is the live instance.
/// A service that must stay quiet until it goes (say, switch its sound off) does so when this returns false.
/// A kept component is written this way:
///
///     struct PerRun { engine::Handle<Jukebox> live; };                          // in the class
///     void Jukebox::awake() {
///         if (!engine::keepFirst(world().run().get<PerRun>().live, *this)) return;  // a copy: it goes
///         ...
///     }
template <class Service, class Self>
bool keepFirst(Handle<Service>& slot, Self& self) {
    if (!slot) {
        slot = &self;
        self.gameObject().keepAcrossLoads();
        return true;
    }
    if (slot.get() == &self) return true;
    self.world().destroy(&self.gameObject());
    return false;
}

}  // namespace engine
