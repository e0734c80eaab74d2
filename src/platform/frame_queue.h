#pragma once
// Answers of our stand-in services wait here until a later frame. A phone SDK answers on its own time and
// delivers on the main thread; ours answer after a set number of frames, from one pump that runs on the
// frame-loop thread (SocialHost::update), so no answer ever arrives inside the call that asked for it.
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class FrameQueue {
public:
    using Clock = std::function<uint64_t()>;  ///< the current frame number
    explicit FrameQueue(Clock frameNow) : now_(std::move(frameNow)) {}

    /// Runs `work` on the first pump at least `frames` frames from now (at least one).
    void after(int frames, std::function<void()> work);
    /// Runs the work that is due, in the order it was queued. Work queued while pumping waits for a later
    /// frame, so one pump never runs an answer and the answer's own follow-up together.
    void pump();

private:
    struct Item {
        uint64_t due;
        std::function<void()> work;
    };
    Clock now_;
    std::vector<Item> items_;
};

}  // namespace platform
