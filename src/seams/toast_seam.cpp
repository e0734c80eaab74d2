/*
 * Expires a message by comparing its end time with the game clock at each read, so nothing clears
 * it.
 */
#include "seams/toast_seam.h"

void ToastSeam::show(engine::World& w, const std::string& words) {
    auto& s = of(w);
    s.message = words;
    s.until = w.time().time + kSeconds;
}

std::string ToastSeam::current(engine::World& w) {
    const auto& s = of(w);
    return s.on(w) ? s.message : std::string();
}

bool ToastSeam::on(const engine::World& w) const { return w.time().time < until; }
