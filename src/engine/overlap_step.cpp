#include "engine/overlap_step.h"

#include <algorithm>

#include "engine/collider.h"
#include "engine/object.h"

namespace engine {

void OverlapStep::run(const std::vector<Collider*>& colliders) {
    // Bounds are computed once per area per step. Only pairs with different bodies can report: a moving area
    // (body != 0) is tested against every later area, a static one only against the later moving ones, so
    // static scenery is never tested against itself. Either way the pairs come out by the first area's
    // registration order, then the second's.
    std::vector<Live>& live = live_;
    live.clear();
    moving_.clear();
    for (Collider* c : colliders) {
        if (!c->detectsOverlaps || !c->isActiveAndEnabled()) continue;  // isActiveAndEnabled: not destroying
        if (c->body != 0) moving_.push_back(live.size());
        live.push_back({c, c->body, c->bounds()});
    }
    std::vector<Pair>& now = now_;
    now.clear();
    auto test = [&](const Live& a, const Live& b) {
        if (a.body == b.body || !Collider::overlap(a.b, b.b)) return;  // one body, or both static
        now.push_back({a.c, b.c, &a.c->gameObject(), &b.c->gameObject()});
    };
    if (!moving_.empty()) {
        for (size_t i = 0; i < live.size(); ++i) {
            const Live& a = live[i];
            if (a.body != 0) {
                for (size_t j = i + 1; j < live.size(); ++j) test(a, live[j]);
            } else {
                for (auto m = std::upper_bound(moving_.begin(), moving_.end(), i); m != moving_.end(); ++m)
                    test(a, live[*m]);
            }
        }
    }
    if (now.empty() && pairs_.empty()) return;
    // `now` is in registration order of its first area, then of its second: deterministic.
    auto notify = [](const Handle<Object>& receiver, const Overlap& info, bool stay) {
        Object* o = receiver.get();
        if (!o || o->destroying() || !o->activeInHierarchy()) return;
        const auto& comps = o->components();
        for (size_t k = 0; k < comps.size(); ++k) {  // by index: a handler may add components
            Component* c = comps[k].get();
            if (c->destroying()) continue;
            if (stay) c->onOverlapStay(info);
            else c->onOverlapExit(info);
        }
    };
    // Exits first, in the order the pairs began, so a stay in this step sees the state after the exit.
    std::vector<Key>& sorted = sorted_;
    auto sortKeys = [&sorted](const std::vector<Pair>& pairs) {
        sorted.clear();
        for (const auto& p : pairs) sorted.push_back(key(p));
        std::sort(sorted.begin(), sorted.end());
    };
    auto among = [&sorted](const Pair& p) { return std::binary_search(sorted.begin(), sorted.end(), key(p)); };
    sortKeys(now);
    std::vector<Pair>& ordered = ordered_;  // the pairs that go on, in beginning order, then the new ones
    ordered.clear();
    for (const auto& p : pairs_) {
        if (among(p)) {
            ordered.push_back(p);
            continue;
        }
        notify(p.ao, {p.b, p.bo}, false);
        notify(p.bo, {p.a, p.ao}, false);
    }
    sortKeys(pairs_);  // now the pairs of the last step
    for (const auto& p : now)
        if (!among(p)) ordered.push_back(p);
    for (const auto& p : now) {
        notify(p.ao, {p.b, p.bo}, true);
        notify(p.bo, {p.a, p.ao}, true);
    }
    pairs_.swap(ordered);
}

}  // namespace engine
