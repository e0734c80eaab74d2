#include "engine/overlap_step.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/collider.h"
#include "engine/object.h"

namespace engine {

void OverlapStep::run(const std::vector<Collider*>& colliders) {
    // Bounds come from each area, which keeps them while its object stands still. Only pairs with different
    // bodies can report, so two static areas (body 0) are never tested. A sweep along x finds the candidates:
    // only areas whose x extents meet get the exact test. The pairs come out by the first area's registration
    // order, then the second's, whatever order the sweep met them in.
    // Without a moving area nothing can overlap, and no bounds are needed: only the last pairs' exits.
    auto takesPart = [](const Collider* c) {
        return c->detectsOverlaps && c->isActiveAndEnabled();  // isActiveAndEnabled: not destroying either
    };
    const bool anyMoving = std::any_of(colliders.begin(), colliders.end(),
                                       [&](const Collider* c) { return c->body != 0 && takesPart(c); });
    live_.swap(lastLive_);  // the last step's areas, to tell whether the pairs can have changed
    std::vector<Live>& live = live_;
    live.clear();
    if (anyMoving)
        for (Collider* c : colliders)
            if (takesPart(c)) live.push_back({c, Handle<Collider>(c).id(), c->body, c->bounds(), 0, 0});
    // The same areas with the same bodies where they were at the last step overlap as they did, so the last
    // step's pairs are this step's, in the same order, and nothing begins or ends. Most steps move nothing.
    auto sameAsLast = [this] {
        if (!foundFresh_ || live_.size() != lastLive_.size()) return false;
        for (size_t i = 0; i < live_.size(); ++i) {
            const Live& x = live_[i];
            const Live& y = lastLive_[i];
            if (x.id != y.id || x.body != y.body || x.b.centre.x != y.b.centre.x || x.b.centre.y != y.b.centre.y ||
                x.b.halfW != y.b.halfW || x.b.halfH != y.b.halfH || x.b.circle != y.b.circle)
                return false;
        }
        return true;
    };
    const bool same = anyMoving && sameAsLast();
    foundFresh_ = anyMoving;  // with no moving area nothing is looked for
    std::vector<Pair>& now = now_;
    if (!same) now.clear();
    if (anyMoving && !same) {
        for (Live& e : live) {
            // The sweep must never drop a pair the exact test accepts: its extents are widened by far more
            // than the rounding of either computation, and an area at no finite place meets everything.
            const Collider::Bounds& b = e.b;
            const float slack = (std::abs(b.centre.x) + b.halfW) * 1e-6f;
            e.lo = b.centre.x - b.halfW - slack;
            e.hi = b.centre.x + b.halfW + slack;
            if (!std::isfinite(e.lo) || !std::isfinite(e.hi)) {
                e.lo = -std::numeric_limits<float>::infinity();
                e.hi = std::numeric_limits<float>::infinity();
            }
        }
        if (sweep_.size() != live.size()) {
            sweep_.resize(live.size());
            std::iota(sweep_.begin(), sweep_.end(), 0u);
        }
        // Insertion sort: areas move little from one step to the next, so this is about one pass.
        for (size_t i = 1; i < sweep_.size(); ++i) {
            const uint32_t v = sweep_[i];
            size_t j = i;
            for (; j > 0 && live[sweep_[j - 1]].lo > live[v].lo; --j) sweep_[j] = sweep_[j - 1];
            sweep_[j] = v;
        }
        found_.clear();
        movingOpen_.clear();
        staticOpen_.clear();
        auto close = [&live](std::vector<uint32_t>& open, float lo) {
            open.erase(std::remove_if(open.begin(), open.end(), [&](uint32_t k) { return live[k].hi < lo; }),
                       open.end());
        };
        auto test = [&](uint32_t k, uint32_t i) {
            if (live[k].body == live[i].body || !Collider::overlap(live[k].b, live[i].b)) return;
            found_.push_back(k < i ? (uint64_t(k) << 32 | i) : (uint64_t(i) << 32 | k));
        };
        for (const uint32_t i : sweep_) {
            const Live& e = live[i];
            close(movingOpen_, e.lo);
            for (const uint32_t k : movingOpen_) test(k, i);
            if (e.body != 0) {
                close(staticOpen_, e.lo);
                for (const uint32_t k : staticOpen_) test(k, i);
                movingOpen_.push_back(i);
            } else {
                staticOpen_.push_back(i);
            }
        }
        std::sort(found_.begin(), found_.end());
        for (const uint64_t f : found_) {
            const Live& a = live[f >> 32];
            const Live& b = live[f & 0xffffffffu];
            now.push_back({a.c, b.c, &a.c->gameObject(), &b.c->gameObject()});
        }
    }
    if (now.empty() && pairs_.empty()) return;
    // `now` is in registration order of its first area, then of its second: deterministic.
    auto notify = [](const Handle<Object>& receiver, const Overlap& info, bool stay) {
        Object* o = receiver.get();
        if (!o || !o->mayHearOverlaps() || o->destroying() || !o->activeInHierarchy()) return;
        const auto& comps = o->components();
        for (size_t k = 0; k < comps.size(); ++k) {  // by index: a handler may add components
            Component* c = comps[k].get();
            if (!c->hearsOverlaps_ || c->destroying()) continue;
            if (stay) c->onOverlapStay(info);
            else c->onOverlapExit(info);
        }
    };
    // Exits first, in the order the pairs began, so a stay in this step sees the state after the exit. The
    // usual step has the same pairs as the last one, in the same order: nothing begins or ends.
    auto sameKey = [](const Pair& x, const Pair& y) { return key(x) == key(y); };
    if (!same && (now.size() != pairs_.size() || !std::equal(now.begin(), now.end(), pairs_.begin(), sameKey))) {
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
        pairs_.swap(ordered);
    }
    for (const auto& p : now) {
        notify(p.ao, {p.b, p.bo}, true);
        notify(p.bo, {p.a, p.ao}, true);
    }
}

}  // namespace engine
