// The writes of the files beside the store: a whole file is replaced whole or not at all, an append that did
// not land is cut back to the last good line, and a write that fails leaves the file that stood.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/safe_file.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& p) {
    std::string text;
    EXPECT_TRUE(engine::readWholeFile(p.string(), text)) << p;
    return text;
}

size_t entriesIn(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

}  // namespace

TEST(SafeFile, AWholeFileIsReplacedWholeAndLeavesNoTemporary) {
    TempFolder t("safe-file");
    const fs::path file = t.dir / "statistics.txt";
    std::string why;
    ASSERT_TRUE(engine::writeFileAtomically(file.string(), "old\n", why)) << why;
    ASSERT_TRUE(engine::writeFileAtomically(file.string(), std::string(200'000, 'x') + "\n", why)) << why;
    EXPECT_EQ(contents(file).size(), 200'001u);
    EXPECT_EQ(entriesIn(t.dir), 1u) << "no temporary left beside it";
}

TEST(SafeFile, AWriteThatFailsLeavesTheFileThatStood) {
    TempFolder t("safe-file");
    const fs::path file = t.dir / "best-mode1.rec";
    std::string why;
    ASSERT_TRUE(engine::writeFileAtomically(file.string(), "the old best\n", why)) << why;
    // Killed inside the write: the probe stops it after its first slice, as a kill would.
    struct Stop {};
    engine::setFileWriteProbe([](const std::string&, size_t, size_t) { throw Stop{}; });
    EXPECT_THROW(engine::writeFileAtomically(file.string(), std::string(300'000, 'n'), why), Stop);
    engine::setFileWriteProbe(nullptr);
    EXPECT_EQ(contents(file), "the old best\n");
    // A folder that is not there: refused with the reason, nothing made.
    EXPECT_FALSE(engine::writeFileAtomically((t.dir / "gone" / "x.txt").string(), "x", why));
    EXPECT_NE(why.find("gone"), std::string::npos) << why;
}

TEST(SafeFile, AnAppendStartsFromTheLastGoodLine) {
    TempFolder t("safe-file");
    const fs::path file = t.dir / "game.rec";
    size_t good = 0;
    std::string why;
    ASSERT_TRUE(engine::appendToFileChecked(file.string(), "head\n", good, false, why)) << why;
    ASSERT_EQ(good, 5u);
    // What a short write left after the good lines (half an input line) goes before the next append.
    std::ofstream(file, std::ios::app) << "down 12 3";
    ASSERT_TRUE(engine::appendToFileChecked(file.string(), "down 12 34 56 0\n", good, true, why)) << why;
    EXPECT_EQ(contents(file), "head\ndown 12 34 56 0\n");
    EXPECT_EQ(good, contents(file).size());
    // A file that went away under its writer (let go by another run) is not made again with a hole.
    fs::remove(file);
    EXPECT_FALSE(engine::appendToFileChecked(file.string(), "up 13 0 0 0\n", good, false, why));
    EXPECT_FALSE(fs::exists(file));
}

TEST(SafeFile, AFolderLockIsHeldUntilItGoes) {
    TempFolder t("safe-file");
    {
        engine::FolderLock lock(t.dir.string());
        EXPECT_TRUE(lock.held());
    }
    engine::FolderLock again(t.dir.string());  // the first hold was dropped: this one does not wait
    EXPECT_TRUE(again.held());
    std::ofstream(t.dir / "file-not-folder") << "x";
    EXPECT_FALSE(engine::FolderLock((t.dir / "file-not-folder").string()).held());
}
