#pragma once
// Timed routines as C++20 coroutines. A routine is a member function returning Routine that awaits
// Wait(seconds), NextFrame() or WaitUntil(predicate). Starting one (Component::startRoutine) runs it at once,
// inside the starting call, up to its first wait; every later step is resumed by the scheduler at a frame
// boundary, never from inside another routine. A routine belongs to its component and ends (its frame is
// destroyed, locals and all) when that component's object is destroyed or deactivated.
#include <functional>
#include <utility>

#include "engine/coroutine.h"

namespace engine {

class Routine {
public:
    enum class WaitKind { None, Seconds, Until };

    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitSeconds = 0;
        std::function<bool()> waitUntil;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    /// Runs the routine up to its next wait (or its end). Only the scheduler calls this.
    void resume() {
        if (h_ && !h_.done()) h_.resume();
    }
    promise_type& promise() { return h_.promise(); }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

private:
    Handle h_;
};

/// Suspend for that many seconds of scaled game time. A wait of 0 resumes on the next frame.
struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = Routine::WaitKind::Seconds;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

/// Suspend until the next frame (the same as Wait{0}).
inline Wait NextFrame() { return Wait{0}; }

/// Suspend until the predicate holds; it is tested once per frame, from the next frame on.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().waitKind = Routine::WaitKind::Until;
        h.promise().waitUntil = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
