#pragma once
// The coroutine library types from whichever header the standard library has. libc++ 13 (the one the
// WebAssembly toolchain ships) has no <coroutine> yet: it keeps them in <experimental/coroutine>, in
// std::experimental, where clang 14 still finds them for the coroutines it compiles.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif
