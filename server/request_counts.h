#pragma once
// The request limits' counters as one copy of the service keeps them: in memory, added to the shared table
// (rate_counts) in batches. Counting every request in the table cost a statement per request, and every
// request of one client address updated one row, which all of them queued on.
//
// What a copy knows of a key is every copy's total as the table held it at this copy's last flush of that
// key, plus this copy's own requests since. So a copy counts its own requests exactly and sees the others'
// at its next flush: with the table flushed every F, a copy lets through beyond a limit at most the
// requests of that key it receives in one F (N copies, at most N times that), and after one F every copy
// refuses alike. A crash of a copy forgets at most its last F of counts.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace scores {

class Store;

class RequestCounts {
public:
    RequestCounts(Store& store, int64_t windowSeconds);

    /// Counts one request of each key at `now` (seconds) and answers, per key, the requests of the last
    /// window as the sliding-window counter estimates them (this fixed window's count and the last one's,
    /// weighted by how much of it still lies in the window). Never waits on the database.
    std::vector<double> count(const std::vector<std::string>& keys, int64_t now);

    /// Adds the counts taken since the last flush to the shared table, in one statement, and takes back
    /// every copy's totals of those keys; keys quiet for two windows are forgotten. When the database
    /// cannot be reached the counts are kept for the next flush (and StoreUnavailable is thrown).
    void flush(int64_t now);

    /// Keys held in memory (for the tests).
    size_t keys() const;

private:
    struct Counts {
        int64_t windowStart = 0;
        int64_t current = 0, previous = 0;          ///< every copy's, as last read, plus ours since
        int64_t unsentCurrent = 0, unsentPrevious = 0;  ///< ours not yet in the table
    };
    /// Moves `c` on to the fixed window starting at `windowStart`.
    void roll(Counts& c, int64_t windowStart) const;

    Store& store_;
    const int64_t window_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Counts> counts_;
};

}  // namespace scores
