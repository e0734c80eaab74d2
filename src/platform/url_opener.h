#pragma once
// The platform's URL opener: hands an address (a web page, a "market://" store page) to whatever the
// system uses to open it. The game never learns whether anything handled it; that is the platform's call.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace engine {
class Log;
}

namespace platform {

/// What became of an address given to an opener. Refused or not handed over is known at once; a program
/// that was started with the address may still end with a failure (the system's opener found nothing that
/// opens a "market://" page, say), which it tells later, from its own thread. The game asks on the frame
/// loop whether that has happened, so the player hears of a link that went nowhere as well.
class OpenResult {
public:
    /// An opener that knows at once: true handed over and done, false not handed over.
    OpenResult(bool handedOver = false) : handedOver_(handedOver) {}  // NOLINT: a plain answer reads as one

    /// A handed-over address whose program is still running; `settle` tells how it ended, once.
    struct Later {
        mutable std::mutex lock;
        mutable std::condition_variable ended;
        bool settled = false;
        bool failed = false;
        void settle(bool failedToOpen);
    };
    static OpenResult running(std::shared_ptr<Later> later);

    bool handedOver() const { return handedOver_; }
    explicit operator bool() const { return handedOver_; }
    /// True once a handed-over address is known to have opened nothing.
    bool failedLater() const;
    /// True when nothing more is to come (never handed over, or the program has ended).
    bool settled() const;
    /// Waits until it has settled (tests: the program's end is the signal, no clock).
    void waitSettled() const;

private:
    bool handedOver_ = false;
    std::shared_ptr<const Later> later_;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// Opens the address, or logs why it could not be handed over (a false result, so the game can tell
    /// the player). Never blocks the frame.
    virtual OpenResult open(const std::string& address, engine::Log& log) = 0;
};

/// Desktop: starts the system's opener program (xdg-open by default) with the address as its one and only
/// argument. No shell is involved, so spaces, quotes, ";" or "$(...)" in an address are just characters.
/// Only the addresses the game uses are opened: "http://", "https://" and "market://" (the scheme in any
/// case); an empty or any other address is refused with a log line. The program's exit status is its
/// answer: one that ends with a failure (xdg-open says 3 when no application takes the address) makes the
/// result fail later.
class SystemUrlOpener : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    OpenResult open(const std::string& address, engine::Log& log) override;
    const std::string& program() const { return program_; }

private:
    std::string program_;
};

/// Headless runs and tests: remembers every address instead of opening it, and answers `handsOver`.
class RecordingUrlOpener : public UrlOpener {
public:
    OpenResult open(const std::string& address, engine::Log& log) override;
    std::vector<std::string> opened;
    bool handsOver = true;  ///< false plays an opener that could not hand anything over
    /// true plays a system opener that took the address and then found nothing to open it with.
    bool failsLater = false;
};

/// Starts `program` (looked up on PATH) with `address` as its single argument, without a shell, and returns
/// the child's id without waiting for it (-1 when it could not be started). An address that begins with
/// "-" is refused (-1): the opener would read it as an option of its own. The child inherits only
/// descriptors 0 to 2. SystemUrlOpener uses this and
/// reaps the child in the background; callers that use it directly reap it themselves.
pid_t spawnOpener(const std::string& program, const std::string& address, std::string* why = nullptr);

}  // namespace platform
