#include "platform/ad_events.h"

#include <algorithm>

namespace platform {

namespace {
/// Frame times are sums of steps: 30 steps of 1/60 s may fall short of 0.5 s by a rounding error.
constexpr double kTimeSlack = 1e-9;
}  // namespace

const char* adEndingName(AdEnding e) {
    switch (e) {
        case AdEnding::Finish: return "finish";
        case AdEnding::Skip: return "skip";
        case AdEnding::Close: return "close";
        case AdEnding::Fail: return "fail";
    }
    return "finish";
}

std::optional<AdEnding> parseAdEnding(const std::string& text) {
    for (AdEnding e : {AdEnding::Finish, AdEnding::Skip, AdEnding::Close, AdEnding::Fail})
        if (text == adEndingName(e)) return e;
    return std::nullopt;
}

void AdEventQueue::post(double delay, std::function<void()> event) {
    const double t = now();
    pending_.push_back({t, t + std::max(0.0, delay), nextOrder_++, std::move(event)});
}

void AdEventQueue::pump() {
    const double t = now();
    // Take the due events out first: a handler may post new ones (a closed ad requesting the next), and those
    // belong to a later pump.
    auto isDue = [t](const Pending& p) { return p.due <= t + kTimeSlack && p.posted < t; };
    auto firstDue = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return !isDue(p); });
    std::vector<Pending> due(std::make_move_iterator(firstDue), std::make_move_iterator(pending_.end()));
    pending_.erase(firstDue, pending_.end());
    std::sort(due.begin(), due.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& p : due) p.event();
}

}  // namespace platform
