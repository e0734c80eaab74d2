/*
 * Keeps each key's requests for the current and the previous fixed window in a map, and exchanges
 * them with the store in batches. Counting touches only the map. Flushing takes the unsent counts
 * out under the mutex, calls the store with the mutex released, then locks again to put them back
 * or merge the returned totals. Requests may be counted during that call, so both endings compare
 * window starts first.
 */
#include "request_counts.h"

#include "scores_store.h"

namespace scores {

RequestCounts::RequestCounts(Store& store, int64_t windowSeconds) : store_(store), window_(windowSeconds) {}

// The caller holds the mutex when `c` is in the map. An entry already at or past `windowStart`
// stays as it is, so a clock that steps back never discards counts.
void RequestCounts::roll(Counts& c, int64_t windowStart) const {
    if (c.windowStart >= windowStart) return;
    if (c.windowStart == windowStart - window_) {
        c.previous = c.current;
        c.unsentPrevious = c.unsentCurrent;
    } else {
        // Two windows or more ago: nothing of it lies in the window any longer.
        c.previous = 0;
        c.unsentPrevious = 0;
    }
    c.current = 0;
    c.unsentCurrent = 0;
    c.windowStart = windowStart;
}

std::vector<double> RequestCounts::count(const std::vector<std::string>& keys, int64_t now) {
    const int64_t windowStart = now - now % window_;
    // With a 60 s window and now = 135, the window starts at 120 and 45/60 = 0.75 of the last one
    // still counts: 8 previous and 2 current requests give 8.
    const double stillIn = double(window_ - (now - windowStart)) / double(window_);
    std::vector<double> out;
    std::lock_guard lock(mutex_);
    for (const auto& key : keys) {
        Counts& c = counts_[key];
        if (c.windowStart == 0) c.windowStart = windowStart;
        roll(c, windowStart);
        ++c.current;
        ++c.unsentCurrent;
        out.push_back(double(c.current) + double(c.previous) * stillIn);
    }
    return out;
}

void RequestCounts::flush(int64_t now) {
    const int64_t windowStart = now - now % window_;
    std::vector<RequestBatch> batch;
    {
        std::lock_guard lock(mutex_);
        for (auto it = counts_.begin(); it != counts_.end();) {
            Counts& c = it->second;
            if (c.unsentCurrent || c.unsentPrevious) {
                batch.push_back({it->first, c.windowStart, c.unsentCurrent, c.unsentPrevious});
                // Zeroed before the store is called, so whatever is unsent afterwards was counted
                // during the call.
                c.unsentCurrent = c.unsentPrevious = 0;
            } else if (c.windowStart <= windowStart - 2 * window_) {
                it = counts_.erase(it);
                continue;
            }
            ++it;
        }
    }
    if (batch.empty()) return;
    std::vector<RequestBatch> totals;
    try {
        totals = store_.addRequests(batch, window_);
    } catch (...) {
        // Not counted in the table: they go with the next flush.
        std::lock_guard lock(mutex_);
        // Only the unsent parts are restored, as `current` and `previous` still include these
        // requests.
        for (const auto& b : batch) {
            Counts& c = counts_[b.key];
            if (c.windowStart == b.windowStart) {
                c.unsentCurrent += b.current;
                c.unsentPrevious += b.previous;
            } else if (c.windowStart == b.windowStart + window_) {
                c.unsentPrevious += b.current;
            }
        }
        throw;
    }
    std::lock_guard lock(mutex_);
    for (const auto& t : totals) {
        auto it = counts_.find(t.key);
        if (it == counts_.end()) continue;
        Counts& c = it->second;
        // What this copy counted while the statement ran is not in the totals: it stays on top of them.
        Counts fresh;
        fresh.windowStart = t.windowStart;
        fresh.current = t.current;
        fresh.previous = t.previous;
        // If the key moved from window 120 to 180 during the call, the total's current count
        // becomes the previous one here.
        roll(fresh, c.windowStart);
        if (fresh.windowStart == c.windowStart) {
            fresh.current += c.unsentCurrent;
            fresh.previous += c.unsentPrevious;
            fresh.unsentCurrent = c.unsentCurrent;
            fresh.unsentPrevious = c.unsentPrevious;
        } else if (fresh.windowStart == c.windowStart + window_) {
            // Another copy's clock is into the next window already: ours go in as its last one.
            fresh.previous += c.unsentCurrent;
            fresh.unsentPrevious = c.unsentCurrent;
        }
        c = fresh;
    }
}

size_t RequestCounts::keys() const {
    std::lock_guard lock(mutex_);
    return counts_.size();
}

}  // namespace scores
