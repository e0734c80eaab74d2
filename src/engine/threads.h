#pragma once
// Whether this build can start threads, and work that runs aside from the frame loop where it can.
//
// A WebAssembly build without shared memory has none (a page gets shared memory only when it is served
// cross-origin isolated): std::thread cannot start there, and a std::async(std::launch::async) task never
// runs, so whoever waits for it waits forever. Code that hands work to a thread asks kHaveThreads and takes
// a path of its own without.
#include <future>
#include <type_traits>
#include <utility>

namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHaveThreads = false;
#else
inline constexpr bool kHaveThreads = true;
#endif

/// Starts work that is too long for one frame, whose result is wanted on a later frame. With threads it
/// runs on a thread of its own from now on; without, it runs inside the first get() of its result, on the
/// thread that asks (for the headless commands, in the frame that takes the result). Work that must not
/// take a whole frame there is cut into slices by its owner instead (the embedded leaderboard service
/// replays a posted record a few hundred frames per pump).
template <class Work>
std::shared_future<std::invoke_result_t<std::decay_t<Work>>> startAside(Work&& work) {
    return std::async(kHaveThreads ? std::launch::async : std::launch::deferred, std::forward<Work>(work)).share();
}

}  // namespace engine
