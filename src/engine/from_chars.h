#pragma once
// std::from_chars for double, where the standard library has it. libc++ 13 (the WebAssembly toolchain's)
// has only the integer ones; there the text is read by strtodChars below instead.
#include <charconv>

namespace engine {

/// As std::from_chars(first, last, value) in the general format: no leading blanks or '+', "inf", "nan", a
/// value out of range is result_out_of_range with `value` untouched.
std::from_chars_result fromChars(const char* first, const char* last, double& value);

/// The same read with strtod: on a NUL-terminated copy of [first, last), so it never reads past `last`, and
/// with what strtod takes beyond from_chars cut off first (blanks, '+', hexadecimal). strtod reads the C
/// locale's decimal point: the game never changes the locale (and musl's strtod has none but '.').
/// Compiled everywhere, so the native tests hold it to the standard one.
std::from_chars_result strtodChars(const char* first, const char* last, double& value);

}  // namespace engine
