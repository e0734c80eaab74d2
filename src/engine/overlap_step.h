#pragma once
// The overlap step: which pairs of areas overlap this frame, compared with the last step. Exits are sent
// for the pairs that ended, in the order they began, then a stay for every pair that overlaps now.
#include <vector>

#include "engine/handle.h"

namespace engine {

class Collider;
class Object;

class OverlapStep {
public:
    /// One step over the registered areas (in registration order, which orders the notifications).
    void run(const std::vector<Collider*>& colliders);

private:
    struct Pair {
        Handle<Collider> a, b;
        Handle<Object> ao, bo;
        bool operator<(const Pair& o) const { return a == o.a ? b < o.b : a < o.a; }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    std::vector<Pair> pairs_;  // overlapping at the last step, in the order they began
};

}  // namespace engine
