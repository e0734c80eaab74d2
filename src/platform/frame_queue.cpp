/*
 * Turns a frame count into a due frame number, which pump() compares with the clock.
 */
#include "platform/frame_queue.h"

#include <algorithm>

namespace platform {

void FrameQueue::after(int frames, std::function<void()> work) {
    items_.push_back({now_() + uint64_t(std::max(frames, 1)), std::move(work)});
}

void FrameQueue::pump() {
    const uint64_t now = now_();
    std::vector<Item> due;
    std::vector<Item> later;
    for (Item& i : items_) (i.due <= now ? due : later).push_back(std::move(i));
    // Put back before any work runs, because work may call after() and grow items_.
    items_ = std::move(later);
    for (Item& i : due) i.work();
}

}  // namespace platform
