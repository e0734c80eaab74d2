#pragma once
// Who replays next. A replay holds a worker thread for as long as the record takes, so the replays run at
// once are bounded (`slots`); a post finding them all taken waits its turn instead of being turned away, and
// turns go round the players: each holds at most `perPlayer` posts in flight (running or waiting), and a
// freed slot goes to the waiting post whose player has the fewest replays running, then whose player had a
// turn least lately, then the earliest. Two
// accounts posting in a loop so hold two turns between them, never every slot, and an honest post waits
// behind at most one replay of each. Only a queue that is full (`maxWaiting` posts waiting, each holding a
// worker) turns a post away.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>

namespace scores {

class VerifyQueue {
public:
    VerifyQueue(int slots, int perPlayer, int maxWaiting) : slots_(slots), perPlayer_(perPlayer), maxWaiting_(maxWaiting) {}

    enum class Entry {
        Running,    ///< the caller's turn: replay, then leave()
        OverQuota,  ///< the player has their share in flight already
        Full,       ///< the queue holds as many posts as it may
    };
    /// Blocks until it is `player`'s turn (Running), or answers at once why not.
    Entry enter(const std::string& player);
    /// Ends a Running turn and hands the slot on.
    void leave(const std::string& player);

    /// Called (outside the queue's lock) when a post starts to wait, with its player: the tests watch the
    /// queue with it instead of a clock.
    std::function<void(const std::string& player)> onWaiting;

private:
    struct Waiter {
        std::string player;
        bool go = false;
    };
    /// Gives free slots to waiting posts, round the players. Under the lock.
    void handOn();

    const int slots_, perPlayer_;
    const size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable turn_;
    int running_ = 0;
    std::list<Waiter*> waiting_;              // in arrival order
    std::map<std::string, int> inFlight_;     // per player: running and waiting
    std::map<std::string, int> runningOf_;    // per player: running
    std::map<std::string, uint64_t> lastTurn_;  // per player in flight: when they last got a turn
    uint64_t turns_ = 0;
};

}  // namespace scores
