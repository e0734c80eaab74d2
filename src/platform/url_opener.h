#pragma once
// The platform's URL opener: hands an address (a web page, a "market://" store page) to whatever the
// system uses to open it. The game never learns whether anything handled it; that is the platform's call.
#include <string>
#include <sys/types.h>
#include <vector>

namespace engine {
class Log;
}

namespace platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// Opens the address, or logs why it could not be handed over (and returns false, so the game can tell
    /// the player). Never blocks the frame.
    virtual bool open(const std::string& address, engine::Log& log) = 0;
};

/// Desktop: starts the system's opener program (xdg-open by default) with the address as its one and only
/// argument. No shell is involved, so spaces, quotes, ";" or "$(...)" in an address are just characters.
/// Only the addresses the game uses are opened: "http://", "https://" and "market://" (the scheme in any
/// case); an empty or any other address is refused with a log line.
class SystemUrlOpener : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    bool open(const std::string& address, engine::Log& log) override;
    const std::string& program() const { return program_; }

private:
    std::string program_;
};

/// Headless runs and tests: remembers every address instead of opening it, and answers `handsOver`.
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const std::string& address, engine::Log& log) override;
    std::vector<std::string> opened;
    bool handsOver = true;  ///< false plays an opener that could not hand anything over
};

/// Starts `program` (looked up on PATH) with `address` as its single argument, without a shell, and returns
/// the child's id without waiting for it (-1 when it could not be started). An address that begins with
/// "-" is refused (-1): the opener would read it as an option of its own. The child inherits only
/// descriptors 0 to 2. SystemUrlOpener uses this and
/// reaps the child in the background; callers that use it directly reap it themselves.
pid_t spawnOpener(const std::string& program, const std::string& address, std::string* why = nullptr);

}  // namespace platform
