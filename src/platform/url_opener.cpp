#include "platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/log.h"

extern char** environ;

namespace platform {

namespace {

/// The game only ever opens web pages and store pages; anything else (a file, a script address, a bare
/// path) is not handed to a program that would open whatever it is given.
bool hasOpenableScheme(const std::string& address) {
    const size_t colon = address.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https" || scheme == "market";
}

}  // namespace

void OpenResult::Later::settle(bool failedToOpen) {
    {
        std::lock_guard<std::mutex> hold(lock);
        if (settled) return;
        settled = true;
        failed = failedToOpen;
    }
    ended.notify_all();
}

OpenResult OpenResult::running(std::shared_ptr<Later> later) {
    OpenResult r(true);
    r.later_ = std::move(later);
    return r;
}

bool OpenResult::failedLater() const {
    if (!later_) return false;
    std::lock_guard<std::mutex> hold(later_->lock);
    return later_->failed;
}

bool OpenResult::settled() const {
    if (!later_) return true;
    std::lock_guard<std::mutex> hold(later_->lock);
    return later_->settled;
}

void OpenResult::waitSettled() const {
    if (!later_) return;
    std::unique_lock<std::mutex> hold(later_->lock);
    later_->ended.wait(hold, [this] { return later_->settled; });
}

pid_t spawnOpener(const std::string& program, const std::string& address, std::string* why) {
    if (!address.empty() && address.front() == '-') {
        if (why) *why = "the address begins with \"-\"";
        return -1;
    }
#if defined(__EMSCRIPTEN__)
    // A WebAssembly build starts no processes (nor the thread that would reap one): the address goes
    // nowhere, and open() says so like any opener that cannot start.
    (void)program;
    if (why) *why = "this build cannot start programs";
    return -1;
#else
    // argv is built from copies we own: posix_spawnp wants char* const*, and the strings must outlive the call.
    std::string prog = program, arg = address;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    // The opener gets the standard three descriptors and nothing else of ours (the store, the font, a script
    // file): whatever this process opened without close-on-exec is closed in the child before the exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (why) *why = std::strerror(rc);
        return -1;
    }
    return pid;
#endif
}

OpenResult SystemUrlOpener::open(const std::string& address, engine::Log& log) {
    if (address.empty()) {
        log.warning("url opener: refused an empty address");
        return false;
    }
    if (!hasOpenableScheme(address)) {
        log.warning("url opener: refused " + engine::quoted(address) + ": only http, https and market addresses are opened");
        return false;
    }
    std::string why;
    const pid_t pid = spawnOpener(program_, address, &why);
    if (pid < 0) {
        log.warning("url opener: could not hand " + engine::quoted(address) + " to " + program_ + ": " + why);
        return false;
    }
    log.info("url opener: " + program_ + " " + engine::quoted(address));
    // Reap the opener when it ends so it does not linger as a zombie; the frame never waits for it. Its exit
    // status says whether anything took the address. The shared state outlives this opener if need be.
    auto later = std::make_shared<OpenResult::Later>();
    std::thread([pid, later] {
        int status = 0;
        pid_t got = -1;
        while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        later->settle(got == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0));
    }).detach();
    return OpenResult::running(std::move(later));
}

OpenResult RecordingUrlOpener::open(const std::string& address, engine::Log& log) {
    opened.push_back(address);
    log.info("url opener: " + engine::quoted(address) + " (recorded)");
    if (!handsOver || !failsLater) return handsOver;
    auto later = std::make_shared<OpenResult::Later>();
    later->settle(true);
    return OpenResult::running(std::move(later));
}

}  // namespace platform
