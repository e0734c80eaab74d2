#pragma once
// Reading text that comes from outside the game (script files, settings files): lines of bounded length,
// and only from regular files, so an endless stream or a FIFO with no writer cannot stall or swell a run.
#include <cstddef>
#include <iosfwd>
#include <string>

namespace engine {

/// The longest line a script or settings file may have, in bytes, its line end not counted.
constexpr size_t kMaxInputLine = 4096;

enum class LineRead { Line, End, TooLong };

/// Reads up to the next '\n' (not kept) into `line`. A last line without '\n' is a line; TooLong once
/// more than `maxLength` bytes come without one (what was read of it is not a line).
LineRead readLine(std::istream& in, std::string& line, size_t maxLength = kMaxInputLine);

/// Why `path` cannot be read as a text file without opening it: "" for a regular file or a path that
/// does not exist (the caller's own case), else "not a regular file". Opening a FIFO would block.
std::string notARegularFile(const std::string& path);

}  // namespace engine
