// Store files and scripts that once lost or corrupted a player's progress, kept as found in tests/data/ and
// played through `dicefuse script` in-process on the real scenes, one run after another on one store file,
// the way a player's sessions follow each other.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kData = fs::path(DF_SOURCE_DIR) / "tests" / "data";

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A folder of its own holding the store, removed at the end; `from` is copied in as the store file.
struct StoreCopy {
    fs::path dir;
    explicit StoreCopy(const std::string& from = "") {
        dir = fs::temp_directory_path() / ("dicefuse-progress-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (!from.empty()) {
            fs::copy_file(kData / from, path());
            fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    ~StoreCopy() { fs::remove_all(dir); }
    std::string path() const { return (dir / "store.sqlite").string(); }
    /// Files beside the store other than the store and its own companions (moved-aside copies).
    std::vector<std::string> others() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("store.sqlite.", 0) == 0) out.push_back(name);
        }
        return out;
    }
};

struct ScriptRun {
    int status;
    std::string err;
    std::vector<json> dumps;
};

ScriptRun play(const std::string& script, const std::string& store) {
    std::istringstream in(script);
    std::ostringstream out, err;
    ScriptRun r{app::scriptCommand({"--store", store}, registerScenes, in, out, err), err.str(), {}};
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l[0] == '{') r.dumps.push_back(json::parse(l));
    return r;
}

bool logHas(const json& dump, const std::string& text) {
    for (const auto& line : dump.at("log"))
        if (line.get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

// A store with a duplicated key and a damaged index page: it passes SQLite's quick check, and every write to
// it fails as "malformed". It used to stay in place, so every session lost everything it did.
TEST(StoredProgress, AStoreThatRefusesWritesIsMovedAsideAndTheSessionIsKept) {
    StoreCopy store("store_writes_never_land.min.sqlite");
    const ScriptRun first = play(readText(kData / "probe_write2.script"), store.path());
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.dumps.size(), 1u);
    EXPECT_TRUE(logHas(first.dumps[0], "moved it to")) << first.dumps[0].at("log");
    EXPECT_FALSE(logHas(first.dumps[0], "could not save")) << first.dumps[0].at("log");
    ASSERT_EQ(store.others().size(), 1u) << "the damaged file is kept beside the store";

    // The next session finds what the first one did, before it does anything itself.
    const ScriptRun second = play("dump\n", store.path());
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.dumps.size(), 1u);
    EXPECT_EQ(second.dumps[0].at("store").value("probe", -1), 7);
    EXPECT_EQ(second.dumps[0].at("store").value("BestScore_easy", -1), 999);
    EXPECT_FALSE(logHas(second.dumps[0], "store:")) << second.dumps[0].at("log");
}

// A saved score at the integer limit and one merge: the count-up used to overflow (the sanitizer build stopped,
// a release build saved a negative score). The score is refused, with a line saying so, and the merge counts
// from 0.
TEST(StoredProgress, ASavedScoreAtTheIntegerLimitIsRefusedAndTheGameCountsOn) {
    StoreCopy store;
    const ScriptRun run = play(readText(kData / "score_intmax_overflow.script"), store.path());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& dump = run.dumps[0];
    EXPECT_EQ(dump.at("score"), 6);
    EXPECT_TRUE(logHas(dump, "1NewScore holds 2147483647")) << dump.at("log");
    EXPECT_EQ(dump.at("board").at("cells").at(13).at("die"), 3);
}

}  // namespace
