/*
 * Checks how addresses reach an external opener program, and which opener and game service a World
 * hands out. The opener tests write small shell scripts to the temporary directory, start them
 * through the platform code, and read back what the scripts recorded or how they ended. A script
 * runs as a separate process, so a test has to wait for it, by its pid, a pipe or the returned
 * result, before trusting its output. The later tests start no program and look at log lines,
 * recorded addresses and the concrete types behind the service accessors.
 */
#include "platform/url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "platform/services.h"

namespace {

namespace fs = std::filesystem;

/// A stand-in opener program that writes how many arguments it got and each of them, one per line.
class FakeOpener {
public:
    // mkdtemp fills in the XXXXXX inside the buffer it is given, so the template must be a
    // writable local string. The fresh directory gives each fake its own output path, which is
    // what makes ran() meaningful.
    FakeOpener() {
        std::string tmpl = (fs::temp_directory_path() / "dicefuse-opener-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        program_ = dir_ + "/fake-opener";
        out_ = dir_ + "/args.txt";
        // One open of the output for everything, so that it can also be a named pipe (throughPipe).
        std::ofstream(program_) << "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                                << out_ << "'\n";
        // The temporary stream above is closed at the end of its statement, so the script is
        // complete before it becomes executable. A newly written file has no execute permission.
        fs::permissions(program_, fs::perms::owner_all);
    }
    // The error_code overload reports file system errors through ec instead of throwing out of a
    // destructor.
    ~FakeOpener() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& program() const { return program_; }
    // With a regular file this returns at once with whatever is there, or an empty string if the
    // file is missing, so wait for the program first.
    std::string args() const {
        std::ifstream in(out_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Only tells something while the output is a regular file: throughPipe() creates the path
    // itself, so this is true from then on.
    bool ran() const { return fs::exists(out_); }
    /// The output becomes a named pipe: args() then waits until the fake has run and closed it, however
    /// long the machine takes to start it (no clock).
    bool throughPipe() const { return mkfifo(out_.c_str(), 0600) == 0; }

private:
    std::string dir_, program_, out_;
};

// Reaps the child. Exit statuses are never negative, so -1 clearly means it did not exit normally,
// for instance because a signal ended it.
int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UrlOpener, TheAddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    FakeOpener fake;
    const std::string addresses[] = {
        "market://details?id=com.dicefuse.game",
        "https://example.org/privacy policy?a=1&b=2",
        "x; touch /tmp/dicefuse-pwned; echo $(id) `id` 'q' \"dq\" | cat > /dev/null",
        "",
    };
    for (const std::string& a : addresses) {
        SCOPED_TRACE(a);
        const pid_t pid = platform::spawnOpener(fake.program(), a);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(waitFor(pid), 0);
        // The script's redirection truncates the file, so only the latest run is seen. The empty
        // address must still count as one argument, giving "1\n\n".
        EXPECT_EQ(fake.args(), "1\n" + a + "\n");
    }
    // This file would appear if a shell had evaluated the third address.
    EXPECT_FALSE(fs::exists("/tmp/dicefuse-pwned"));
}

TEST(UrlOpener, AnAddressThatLooksLikeAnOptionIsRefused) {
    FakeOpener fake;
    std::string why;
    EXPECT_EQ(platform::spawnOpener(fake.program(), "--help", &why), -1);
    EXPECT_NE(why.find("-"), std::string::npos);
    EXPECT_FALSE(fake.ran());
}

TEST(UrlOpener, SystemOpenerLogsWhatItStartedAndWhatItCouldNot) {
    FakeOpener fake;
    // The pipe must exist before open(), otherwise the script's redirection would create a regular
    // file and args() could read it too early.
    ASSERT_TRUE(fake.throughPipe());
    engine::Log log;
    platform::SystemUrlOpener(fake.program()).open("https://example.org/", log);
    EXPECT_TRUE(log.contains("url opener: " + fake.program() + " \"https://example.org/\""));
    platform::SystemUrlOpener("dicefuse-no-such-opener-program").open("https://example.org/", log);
    EXPECT_TRUE(log.contains("could not hand \"https://example.org/\" to dicefuse-no-such-opener-program"));
    // The opener runs in the background; reading the pipe waits for it.
    EXPECT_EQ(fake.args(), "1\nhttps://example.org/\n");
}

TEST(UrlOpener, TheOpenersExitStatusIsItsLateAnswer) {
    // xdg-open takes a "market://" address and then ends with 3 when nothing on the desktop opens it: the
    // result must say so once the program has ended, so the game can tell the player.
    struct Case {
        const char* what;
        const char* script;
        bool failed;
    };
    // A shell that kills itself leaves no exit status, and that must count as a failure just like
    // a nonzero one.
    const Case cases[] = {
        {"opened", "exit 0", false},
        {"nothing opens it", "exit 3", true},
        {"killed", "kill -9 $$", true},
    };
    const fs::path dir = fs::temp_directory_path() / ("dicefuse-late-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string program = (dir / "opener").string();
        // Each case overwrites the same script, which relies on waitSettled() having seen the
        // previous program end.
        std::ofstream(program) << "#!/bin/sh\n" << c.script << "\n";
        fs::permissions(program, fs::perms::owner_all);
        engine::Log log;
        const platform::OpenResult r = platform::SystemUrlOpener(program).open("market://details?id=x", log);
        // Handing over only means the program started: for "exit 3" this is true and failedLater()
        // becomes true afterwards.
        ASSERT_TRUE(r.handedOver());
        r.waitSettled();  // the program's end is the signal
        EXPECT_TRUE(r.settled());
        EXPECT_EQ(r.failedLater(), c.failed);
    }
    fs::remove_all(dir);
    // An answer known at once has nothing to come.
    EXPECT_TRUE(platform::OpenResult(false).settled());
    EXPECT_FALSE(platform::OpenResult(true).failedLater());
}

TEST(UrlOpener, SystemOpenerOpensOnlyTheGamesSchemes) {
    struct Case {
        std::string address;
        bool opened;
    };
    // The scheme is matched without regard to case and needs its "://": "https:no-slashes" lacks
    // the slashes, and "marketx" shows that beginning with an allowed name is not enough.
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org/", true},
        {"market://details?id=com.dicefuse.game", true},
        {"HTTPS://example.org/", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:no-slashes", false},
        {"/etc/passwd", false},
        {"marketx://details", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        FakeOpener fake;
        engine::Log log;
        platform::SystemUrlOpener(fake.program()).open(c.address, log);
        // The started line is written only once the opener program is running.
        const bool started = log.contains("url opener: " + fake.program() + " \"" + c.address + "\"");
        EXPECT_EQ(started, c.opened);
        if (!c.opened) {
            EXPECT_TRUE(log.contains(c.address.empty() ? "url opener: refused an empty address"
                                                       : "url opener: refused \"" + c.address + "\""));
        }
    }
}

TEST(UrlOpener, TheOpenerInheritsNoDescriptorBeyondTheStandardThree) {
    FakeOpener fake;
    // A descriptor opened without close-on-exec, as a font or script file might be, at a number the shell
    // running the fake does not use itself.
    const int probe = 57;
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    // dup2 leaves close-on-exec off on the new descriptor, so the child would inherit it unless
    // the spawning code closes it.
    ASSERT_EQ(dup2(fd, probe), probe);
    ::close(fd);
    const std::string lister = fake.program() + "-fds";
    std::ofstream(lister) << "#!/bin/sh\nif [ -e /proc/$$/fd/" << probe << " ]; then echo inherited; else echo closed; fi > '"
                          << lister << ".out'\n";
    fs::permissions(lister, fs::perms::owner_all);
    // The probe must stay open across this call, or the script would report "closed" without
    // proving anything.
    const pid_t pid = platform::spawnOpener(lister, "https://example.org/");
    ::close(probe);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(waitFor(pid), 0);
    std::ifstream in(lister + ".out");
    std::string seen;
    in >> seen;
    EXPECT_EQ(seen, "closed");
}

TEST(UrlOpener, RecordingOpenerKeepsEveryAddressInOrder) {
    engine::Log log;
    platform::RecordingUrlOpener r;
    r.open("a", log);
    r.open("", log);
    r.open("a", log);
    // Repeated and empty addresses are kept, with none of the scheme checks of the system opener.
    EXPECT_EQ(r.opened, (std::vector<std::string>{"a", "", "a"}));
    EXPECT_TRUE(log.contains("url opener: \"a\" (recorded)"));
}

TEST(PlatformServices, TheDefaultSetNeverStartsAProgramAndCanBeSwitched) {
    engine::World w;
    // A pointer dynamic_cast gives null for another type, so these checks pin down the concrete
    // opener.
    EXPECT_NE(dynamic_cast<platform::RecordingUrlOpener*>(&platform::urlOpener(w)), nullptr);
    platform::useDesktopServices(w);
    EXPECT_NE(dynamic_cast<platform::SystemUrlOpener*>(&platform::urlOpener(w)), nullptr);
    // Setting null brings back the recording opener rather than leaving the World without one.
    platform::setUrlOpener(w, nullptr);
    EXPECT_NE(dynamic_cast<platform::RecordingUrlOpener*>(&platform::urlOpener(w)), nullptr);
    platform::useHeadlessServices(w, {true, false});
    EXPECT_NE(dynamic_cast<platform::RecordingUrlOpener*>(&platform::urlOpener(w)), nullptr);
    auto* gs = dynamic_cast<platform::LocalGameService*>(&platform::gameService(w));
    ASSERT_NE(gs, nullptr);
    EXPECT_TRUE(gs->answers().signedIn);
    EXPECT_FALSE(gs->answers().signInSucceeds);
}

TEST(PlatformServices, EachRunHasItsOwnSet) {
    engine::World first;
    platform::useDesktopServices(first);
    // "a" has no allowed scheme, so the system opener refuses it and no program starts.
    platform::urlOpener(first).open("a", first.log());
    engine::World second;
    EXPECT_NE(dynamic_cast<platform::RecordingUrlOpener*>(&platform::urlOpener(second)), nullptr)
        << "a new run starts with the headless set";
    EXPECT_NE(dynamic_cast<platform::SystemUrlOpener*>(&platform::urlOpener(first)), nullptr);
}

TEST(LocalGameService, AnswersFromItsSettingsAndASuccessfulSignInSticks) {
    engine::Log log;
    struct Case {
        bool signedIn, succeeds;
        bool signedInAfter;
    };
    // The last case is already signed in: its request is declined, yet the user stays signed in.
    for (const Case c : {Case{false, true, true}, Case{false, false, false}, Case{true, false, true}}) {
        platform::LocalGameService s({c.signedIn, c.succeeds});
        EXPECT_EQ(s.isLocalUserSignedIn(log), c.signedIn);
        int calls = 0;
        // Starts as the opposite of the expected answer, so the check below fails if the callback
        // never sets it.
        bool flag = !c.succeeds;
        s.signInLocalUser(log, [&](bool ok) {
            ++calls;
            flag = ok;
        });
        // The callback has to run before signInLocalUser() returns, and exactly once.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(flag, c.succeeds);
        EXPECT_EQ(s.isLocalUserSignedIn(log), c.signedInAfter);
        EXPECT_EQ(s.signInRequests(), 1);
    }
    EXPECT_TRUE(log.contains("game service: sign-in request declined"));
    EXPECT_TRUE(log.contains("game service: local user signed in: yes"));
}

}  // namespace
