#include "platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/log.h"

extern char** environ;

namespace platform {

pid_t spawnOpener(const std::string& program, const std::string& address, std::string* why) {
    if (!address.empty() && address.front() == '-') {
        if (why) *why = "the address begins with \"-\"";
        return -1;
    }
    // argv is built from copies we own: posix_spawnp wants char* const*, and the strings must outlive the call.
    std::string prog = program, arg = address;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        if (why) *why = std::strerror(rc);
        return -1;
    }
    return pid;
}

void SystemUrlOpener::open(const std::string& address, engine::Log& log) {
    std::string why;
    const pid_t pid = spawnOpener(program_, address, &why);
    if (pid < 0) {
        log.warning("url opener: could not hand \"" + address + "\" to " + program_ + ": " + why);
        return;
    }
    log.info("url opener: " + program_ + " \"" + address + "\"");
    // Reap the opener when it ends so it does not linger as a zombie; the frame never waits for it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void RecordingUrlOpener::open(const std::string& address, engine::Log& log) {
    opened.push_back(address);
    log.info("url opener: \"" + address + "\" (recorded)");
}

}  // namespace platform
