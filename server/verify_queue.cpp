/*
 * Shares a fixed number of slots among threads that block until their turn. A caller either takes
 * a free slot at once or queues a record that a leaving thread later marks as served. One mutex
 * guards the counts and the queue, and each Running result needs one later leave for the same
 * player.
 */
#include "verify_queue.h"

#include <iterator>

namespace scores {

VerifyQueue::Entry VerifyQueue::enter(const std::string& player) {
    std::unique_lock lock(mutex_);
    if (inFlight_[player] >= perPlayer_) return Entry::OverQuota;
    // A newcomer may not overtake posts already waiting.
    if (waiting_.empty() && running_ < slots_) {
        ++inFlight_[player];
        ++runningOf_[player];
        ++running_;
        lastTurn_[player] = ++turns_;
        return Entry::Running;
    }
    if (waiting_.size() >= maxWaiting_) {
        if (inFlight_[player] == 0) inFlight_.erase(player);
        return Entry::Full;
    }
    // The record lives on this thread's stack; handOn unlinks it before setting go, so no pointer
    // outlives the call.
    Waiter me{player};
    waiting_.push_back(&me);
    ++inFlight_[player];
    if (onWaiting) {
        lock.unlock();
        onWaiting(player);
        lock.lock();
    }
    // A turn granted while the lock was released is not lost, because go is tested before
    // sleeping.
    turn_.wait(lock, [&] { return me.go; });
    return Entry::Running;
}

void VerifyQueue::leave(const std::string& player) {
    std::lock_guard lock(mutex_);
    --running_;
    if (--runningOf_[player] == 0) runningOf_.erase(player);
    if (--inFlight_[player] == 0) {
        inFlight_.erase(player);
        lastTurn_.erase(player);
    }
    handOn();
}

void VerifyQueue::handOn() {
    auto running = [&](const std::string& p) {
        const auto it = runningOf_.find(p);
        return it == runningOf_.end() ? 0 : it->second;
    };
    auto last = [&](const std::string& p) {
        const auto it = lastTurn_.find(p);
        return it == lastTurn_.end() ? uint64_t(0) : it->second;
    };
    bool gave = false;
    while (running_ < slots_ && !waiting_.empty()) {
        auto next = waiting_.begin();
        for (auto it = std::next(waiting_.begin()); it != waiting_.end(); ++it) {
            const std::string &p = (*it)->player, &q = (*next)->player;
            // Strict comparisons leave full ties with the earlier arrival; a player without a
            // recorded turn counts as 0, ahead of any real turn.
            if (running(p) != running(q) ? running(p) < running(q) : last(p) < last(q)) next = it;
        }
        Waiter* w = *next;
        waiting_.erase(next);
        w->go = true;
        // Counted here, not by the woken thread, so the next pass already sees the slot taken.
        ++runningOf_[w->player];
        ++running_;
        lastTurn_[w->player] = ++turns_;
        gave = true;
    }
    // All waiters share one condition, so waking just one might reach a thread whose go is still
    // false.
    if (gave) turn_.notify_all();
}

}  // namespace scores
