// The session lock on a store: one process at a time plays on a store, and a killed one lets go of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/store.h"

namespace {

namespace fs = std::filesystem;

// Process id and test name keep concurrent runs apart; clearing at both ends removes leftovers of
// an earlier run.
struct LockFolder {
    fs::path dir = fs::temp_directory_path() / ("dicefuse-lock-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    LockFolder() { fs::remove_all(dir); }
    ~LockFolder() { fs::remove_all(dir); }
    // Neither folder level exists at first, so take() has to create them.
    std::string store() const { return (dir / "deep" / "store.sqlite").string(); }
};

using Result = engine::StoreSessionLock::Result;

TEST(StoreSessionLock, ASecondClaimOnTheSameStoreIsRefusedUntilTheFirstLetsGo) {
    LockFolder f;
    std::string why;
    auto first = std::make_unique<engine::StoreSessionLock>();
    ASSERT_EQ(first->take(f.store(), why), Result::Taken) << why;
    EXPECT_TRUE(fs::exists(f.store() + "-lock")) << "beside the store, its folder made";

    engine::StoreSessionLock second;
    EXPECT_EQ(second.take(f.store(), why), Result::Held);
    EXPECT_EQ(why, "another dicefuse is already playing on " + f.store());
    engine::StoreSessionLock elsewhere;
    EXPECT_EQ(elsewhere.take((f.dir / "other.sqlite").string(), why), Result::Taken) << "another store is free";

    first.reset();
    // A refused lock object stays usable and can claim again.
    EXPECT_EQ(second.take(f.store(), why), Result::Taken);
}

TEST(StoreSessionLock, AKilledHolderReleasesTheStore) {
    LockFolder f;
    // The pipe holds the parent back until the child has tried for the lock; otherwise the parent
    // might claim it first.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // Taken after the fork, so the child alone is the holder.
        engine::StoreSessionLock held;
        std::string why;
        const char taken = held.take(f.store(), why) == Result::Taken ? 'y' : 'n';
        if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
        for (;;) ::pause();  // until killed: no destructor runs, only the system can let go
    }
    ::close(ready[1]);
    // With the parent's write end closed, a child that dies early gives end of file here, failing
    // the check instead of blocking forever.
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(taken, 'y');

    engine::StoreSessionLock mine;
    std::string why;
    EXPECT_EQ(mine.take(f.store(), why), Result::Held);
    ::kill(child, SIGKILL);
    int status = 0;
    // kill() only sends the signal; waiting for the child ensures it has ended, and its lock with
    // it, before the next claim.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.take(f.store(), why), Result::Taken) << why;
}

}  // namespace
