#pragma once
// Notices: what the player should hear about when it happens below the game, where only the log would see
// it. The engine says WHAT happened (a kind, and the detail the log line has); the game owns the words and
// the widget that shows them, so the engine carries no text meant for the player.
//
// Posted in order, taken in order by whoever shows them. A run with nobody taking (a test world, a tool)
// keeps only the latest kKept, so posting never grows without bound.
#include <deque>
#include <string>
#include <vector>

namespace engine {

enum class NoticeKind {
    StoreMemoryOnly,    ///< no store could be opened or written at all: nothing is kept this session
    StoreNotSaved,      ///< a save failed; the changes wait in memory and are tried again at the next save
    StoreMovedAside,    ///< a damaged store was moved aside at open; the game starts from an empty one
    StoreReplaced,      ///< a store that refused every write was moved aside; what was in memory went to a new one
    ServiceRefused,     ///< an online service refused a request and said why; the detail is its reason, as it worded it
};

struct Notice {
    NoticeKind kind;
    std::string detail;  ///< the log line's words: a path, a reason
};

class Notices {
public:
    static constexpr size_t kKept = 16;

    void post(NoticeKind kind, std::string detail = {}) {
        if (pending_.size() == kKept) pending_.pop_front();
        pending_.push_back({kind, std::move(detail)});
    }
    /// Every notice posted since the last take, oldest first.
    std::vector<Notice> take() {
        std::vector<Notice> out(pending_.begin(), pending_.end());
        pending_.clear();
        return out;
    }
    bool empty() const { return pending_.empty(); }

private:
    std::deque<Notice> pending_;
};

}  // namespace engine
