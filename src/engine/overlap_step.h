#pragma once
// The overlap step: which pairs of areas overlap this frame, compared with the last step. Exits are sent
// for the pairs that ended, in the order they began, then a stay for every pair that overlaps now.
#include <compare>
#include <cstdint>
#include <vector>

#include "engine/collider.h"
#include "engine/handle.h"

namespace engine {

class Object;

class OverlapStep {
public:
    /// One step over the registered areas (in registration order, which orders the notifications).
    void run(const std::vector<Collider*>& colliders);

private:
    struct Pair {
        Handle<Collider> a, b;
        Handle<Object> ao, bo;
    };
    /// A pair's identity for "was it there before": its two areas' ids, unique within one world.
    struct Key {
        uint64_t a, b;
        auto operator<=>(const Key&) const = default;
    };
    static Key key(const Pair& p) { return {p.a.id(), p.b.id()}; }
    struct Live {
        Collider* c;
        uint64_t id;  // the area's handle id: the same area, not another one made where it was
        int body;
        Collider::Bounds b;
        float lo, hi;  // the bounds along x, widened by a few rounding steps (see run); set for a sweep only
    };
    std::vector<Pair> pairs_;  // overlapping at the last step, in the order they began
    // Working lists of one step, kept from step to step so that a frame allocates nothing here.
    std::vector<Live> live_, lastLive_;
    std::vector<uint32_t> sweep_;  // indexes into live_ by `lo`; the last step's order, so nearly sorted already
    std::vector<uint32_t> movingOpen_, staticOpen_;  // areas the sweep is still inside, by kind
    std::vector<uint64_t> found_;                     // overlapping pairs as (first << 32 | second) live indexes
    bool foundFresh_ = false;                         // found_ holds the pairs of lastLive_
    std::vector<Pair> now_, ordered_;
    std::vector<Key> sorted_;
};

}  // namespace engine
