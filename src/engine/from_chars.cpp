#include "engine/from_chars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return strtodChars(first, last, value);
#endif
}

std::from_chars_result strtodChars(const char* first, const char* last, double& value) {
    const std::from_chars_result invalid{first, std::errc::invalid_argument};
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || std::isspace(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-') return invalid;
    // from_chars reads "0x1p3" as the 0 before the 'x'; strtod would read all of it as hexadecimal.
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) last = p + 1;
    const std::string copy(first, last);
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return invalid;
    const char* stop = first + (end - copy.c_str());
    // strtod says ERANGE for a subnormal result too, which from_chars reads as a value; out of range is an
    // overflow or a value that rounds to zero.
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return {stop, std::errc::result_out_of_range};
    // musl reads "-nan" as a NaN without its sign; from_chars keeps it.
    value = std::isnan(read) && *first == '-' ? std::copysign(read, -1.0) : read;
    return {stop, std::errc()};
}

}  // namespace engine
