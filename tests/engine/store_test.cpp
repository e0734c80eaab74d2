/*
 * Checks a key-value store that answers reads from memory and writes its changes to a SQLite file
 * on flush. The usual path through a test is to open a store, change it, flush it, and then look
 * at the file through a second store, so that what memory holds cannot hide what the disk lacks.
 * Other tests spoil the file, swap it or block writes to it, then check what is kept, moved aside,
 * logged or posted as a notice. Settings that reach the whole process, such as environment
 * variables and the file-size limit, sit in guard objects that put them back.
 */
#include "engine/store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/notices.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using Entries = std::vector<std::pair<std::string, KeyValueStore::Value>>;

// A file that cannot be opened reads as an empty string with no failure reported, so a comparison
// for inequality also passes when the file is absent.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what was there. An empty string leaves a file of length zero, which the test of the
// empty store relies on, and the explicit length lets NUL bytes through.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a file behind the store's back, the way another tool (or a bug) would.
void sql(const fs::path& path, const std::string& statements) {
    sqlite3* db = nullptr;
    // A failed assertion returns from this helper alone: the test is marked as failed, but its
    // caller carries on with the next line.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error);
    // SQLite allocates the message and leaves it null on success, so it is copied here before it
    // is freed.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    // Asserted last, so that an error in the statements cannot return early and leave this
    // connection open on a file the test is about to use.
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Gives the first column of each row as text, in the order of the query. It uses EXPECT because
// ASSERT cannot be used in a function that returns a value.
std::vector<std::string> column(const fs::path& path, const std::string& query) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // If the statement did not compile, stmt is null and the step returns an error code, so the
    // loop ends at once and the result is empty.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The text belongs to SQLite and lasts only until the next step, so it is copied into the
        // list; it is null for an SQL NULL.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out.emplace_back(text ? text : "(null)");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Counts lines, not occurrences: a line that holds the text twice counts once.
size_t linesContaining(const engine::Log& log, const std::string& text) {
    return static_cast<size_t>(std::count_if(log.lines().begin(), log.lines().end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Gives each test a folder of its own with no store file in it yet. reopened() and asides() look
// at the disk rather than at the test's store, and TearDown() removes the folder whatever
// permissions the test left.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test name becomes part of a folder name, so other characters turn into underscores.
        // The cast is needed because isalnum is undefined for a negative char.
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        static int serial = 0;
        // The process id keeps test programs running at the same time apart, and the serial number
        // keeps tests within one process apart.
        dir_ = fs::path(::testing::TempDir()) /
               ("dicefuse_store_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + "_" + name);
        // Process ids are reused, so a folder left by an earlier run that was stopped may have the
        // same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "store.sqlite").string();
    }

    void TearDown() override {
        // Tests lock folders and files down; open them up again so the clean-up can remove them.
        std::error_code ec;
        // The folder itself comes first: without the right to read it, the walk below could not
        // list what is inside. The error code keeps a failure here from throwing out of the
        // clean-up.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(dir_, ec); it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    // What a brand-new store object (as at the next launch) finds in the file.
    Entries reopened() {
        // A log of its own, so lines from this extra open do not change the counts a test makes on
        // log_. It may be called while the test's store still has the file open, as several tests
        // do.
        engine::Log log;
        KeyValueStore store(log);
        EXPECT_TRUE(store.open(path_));
        return store.entries();
    }

    // Files named "<store>.damaged-..." beside the store, companions excluded.
    std::vector<fs::path> asides() {
        std::vector<fs::path> out;
        // The whole name has to match: store.sqlite.damaged-100 and store.sqlite.damaged-100-1 do,
        // store.sqlite.damaged-100-wal does not.
        const std::regex pattern(R"(store\.sqlite\.damaged-\d+(-\d+)?)");
        for (const auto& e : fs::directory_iterator(dir_))
            if (std::regex_match(e.path().filename().string(), pattern)) out.push_back(e.path());
        // The order is that of the directory, which is unspecified, so callers go by the count or
        // look at the contents.
        return out;
    }

    fs::path dir_;
    // Where reopened() looks; a test that moves its store elsewhere changes this before opening
    // it.
    std::string path_;
    // A member of the fixture, so it outlives the stores that the test bodies create on it.
    engine::Log log_;
};

TEST_F(StoreTest, ValuesSurviveReopenByANewStore) {
    // Kept in a std::map so that the expected list comes out in key order, the order entries()
    // uses. Strings with a NUL inside are given their length, because a plain literal would end at
    // the NUL.
    const std::map<std::string, KeyValueStore::Value> values = {
        {"coins", 0},
        {"best", INT_MAX},
        {"debt", INT_MIN},
        {"name", std::string("Ada")},
        {"blank", std::string()},
        {"greeting", std::string("h\xC3\xA9llo \xE2\x9C\x93")},
        {"with_nul", std::string("a\0b", 3)},
        {std::string("key\0nul", 7), 3},
        {"", std::string("the empty key")},
        // Keys come from outside; this one would break any statement built by pasting text.
        {"x'); DROP TABLE kv; --", 7},
    };
    {
        KeyValueStore store(log_);
        ASSERT_TRUE(store.open(path_));
        EXPECT_TRUE(store.entries().empty());
        for (const auto& [key, value] : values) {
            // A value is either an int or a string, and this picks the matching setter.
            if (const int* i = std::get_if<int>(&value))
                store.setInt(key, *i);
            else
                store.setString(key, std::get<std::string>(value));
        }
        EXPECT_TRUE(store.flush());
        EXPECT_FALSE(store.dirty());
    }
    // Compared as a whole list, so an extra row in the file fails the test as well as a missing
    // one.
    const Entries expected(values.begin(), values.end());
    EXPECT_EQ(reopened(), expected);

    engine::Log log;
    KeyValueStore again(log);
    ASSERT_TRUE(again.open(path_));
    EXPECT_EQ(again.getInt("best"), INT_MAX);
    EXPECT_EQ(again.getInt("debt"), INT_MIN);
    EXPECT_EQ(again.getString("with_nul"), std::string("a\0b", 3));
    EXPECT_EQ(again.getInt(std::string("key\0nul", 7)), 3);
    // A key passed on as a C string would be cut at its NUL and stored as "key"; this makes sure
    // no such entry appeared.
    EXPECT_FALSE(again.hasKey("key"));
    EXPECT_EQ(again.getInt("x'); DROP TABLE kv; --"), 7);
    // Opening and reading a sound file must leave the log empty, as a line there would point to
    // trouble.
    EXPECT_TRUE(log.lines().empty());
}

// The write count moves once per flush that changed the file, and not for a flush with nothing to write.
TEST_F(StoreTest, WritesCountTheFlushesThatChangedTheFile) {
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    // Later checks are relative to this count, so the test does not depend on what opening the
    // store does to it.
    const auto before = store.writes();
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.writes(), before);
    store.setInt("a", 1);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.writes(), before + 1);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.writes(), before + 1);
    // Removing a row changes the file as much as setting one, so the next flush must count.
    store.deleteKey("a");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.writes(), before + 2);
}

TEST_F(StoreTest, EntriesComeInKeyOrder) {
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    store.setInt("b", 2);
    store.setString("c", "three");
    store.setInt("a", 1);
    const Entries expected = {{"a", 1}, {"b", 2}, {"c", std::string("three")}};
    EXPECT_EQ(store.entries(), expected);
}

TEST_F(StoreTest, TypesArePerKey) {
    {
        KeyValueStore store(log_);
        ASSERT_TRUE(store.open(path_));
        // A key holds one value of one type, and setting it with the other type replaces the
        // value. Both directions are tried before a single flush.
        store.setInt("x", 5);
        store.setString("x", "five");
        store.setString("y", "why");
        store.setInt("y", 9);
        // A read of the wrong type returns the caller's fallback; the store does not try to
        // convert.
        EXPECT_EQ(store.getInt("x", -1), -1);  // a string is not an int
        EXPECT_EQ(store.getString("x", "fb"), "five");
        EXPECT_EQ(store.getString("y", "fb"), "fb");  // an int is not a string
        EXPECT_EQ(store.getInt("y", -1), 9);
        ASSERT_TRUE(store.flush());
    }
    const Entries expected = {{"x", std::string("five")}, {"y", 9}};
    EXPECT_EQ(reopened(), expected);
}

TEST_F(StoreTest, FallbacksForAbsentKeys) {
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.getInt("missing"), 0);
    EXPECT_EQ(store.getInt("missing", 42), 42);
    EXPECT_EQ(store.getString("missing"), "");
    EXPECT_EQ(store.getString("missing", "fb"), "fb");
    EXPECT_FALSE(store.hasKey("missing"));
    // The stored 0 equals the default fallback of getInt(), so only hasKey() or another fallback,
    // such as 42 below, can tell it from an absent key.
    store.setInt("missing", 0);
    EXPECT_TRUE(store.hasKey("missing"));
    EXPECT_EQ(store.getInt("missing", 42), 0);
}

struct DeleteCase {
    const char* name;
    // Works on a store that has read both rows from the file, so the deletes concern rows written
    // by an earlier store.
    std::function<void(KeyValueStore&)> steps;  // run after "keep"=1, "gone"=2 were flushed
    Entries expected;
};

TEST_F(StoreTest, DeletesSurviveReopen) {
    const std::vector<DeleteCase> cases = {
        {"flushed then deleted", [](KeyValueStore& s) { s.deleteKey("gone"); }, {{"keep", 1}}},
        {"changed then deleted before the flush",
         [](KeyValueStore& s) {
             s.setString("gone", "changed");
             s.deleteKey("gone");
         },
         {{"keep", 1}}},
        {"new key then deleted before the flush",
         [](KeyValueStore& s) {
             s.setInt("fresh", 3);
             s.deleteKey("fresh");
         },
         {{"gone", 2}, {"keep", 1}}},
        {"deleted then set again", [](KeyValueStore& s) {
             s.deleteKey("gone");
             s.setInt("gone", 4);
         },
         {{"gone", 4}, {"keep", 1}}},
        {"delete of an absent key", [](KeyValueStore& s) { s.deleteKey("never"); }, {{"gone", 2}, {"keep", 1}}},
        {"delete all", [](KeyValueStore& s) { s.deleteAll(); }, {}},
        {"delete all then a new key",
         [](KeyValueStore& s) {
             s.setInt("keep", 10);
             // Also drops the change to "keep" made just before, which was not yet on disk; a
             // flush that still wrote it would bring the key back.
             s.deleteAll();
             s.setString("after", "kept");
         },
         {{"after", std::string("kept")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an absent file, so rows left by the case before cannot turn up in
        // the expected lists.
        fs::remove(path_);
        {
            KeyValueStore store(log_);
            ASSERT_TRUE(store.open(path_));
            store.setInt("keep", 1);
            store.setInt("gone", 2);
            ASSERT_TRUE(store.flush());
        }
        {
            KeyValueStore store(log_);
            ASSERT_TRUE(store.open(path_));
            c.steps(store);
            // Checked in memory before the flush and in the file after it, since either side could
            // go wrong alone.
            EXPECT_EQ(store.entries(), c.expected);
            ASSERT_TRUE(store.flush());
        }
        EXPECT_EQ(reopened(), c.expected);
    }
}

TEST_F(StoreTest, ATakenKeyLeavesMemoryButKeepsItsRowUntilItIsWrittenAgain) {
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    // Four flushed rows: one will be set again, one deleted, and two left alone after being taken.
    for (const char* key : {"set", "deleted", "kept", "also kept"}) store.setInt(key, 1);
    ASSERT_TRUE(store.flush());
    for (const char* key : {"set", "deleted", "kept", "also kept"}) store.takeKey(key);
    EXPECT_FALSE(store.hasKey("kept"));
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(store.dirty()) << "taking writes nothing";
    EXPECT_TRUE(store.flush());
    // The rows are still in the file although the store that took them no longer lists them.
    EXPECT_EQ(reopened(), (Entries{{"also kept", 1}, {"deleted", 1}, {"kept", 1}, {"set", 1}}));

    store.setInt("set", 2);
    // The key is gone from memory by now, yet its row must still go: a delete that looked only at
    // the entries in memory would skip it.
    store.deleteKey("deleted");
    // A change not on disk yet has no row to keep: taking it is deleting it.
    store.setInt("unwritten", 3);
    store.takeKey("unwritten");
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(reopened(), (Entries{{"also kept", 1}, {"kept", 1}, {"set", 2}}));

    // The rewrite after the file was replaced behind our back brings the file to memory, taken rows aside.
    sql(path_, "PRAGMA wal_checkpoint(TRUNCATE);");
    // The checkpoint has moved the log's contents into the main file, so copying that one file
    // gets the rows. The rename then puts a different file at the path while the store still has
    // the old one open.
    fs::copy_file(path_, path_ + ".copy");
    fs::rename(path_ + ".copy", path_);
    store.setInt("after", 4);
    // The flush must notice that the file it holds open is no longer the one at the path; writing
    // to the old one would succeed and the change would be lost.
    ASSERT_TRUE(store.flush());
    ASSERT_TRUE(log_.contains("was removed or replaced"));
    EXPECT_EQ(reopened(), (Entries{{"after", 4}, {"also kept", 1}, {"kept", 1}, {"set", 2}}));
    // A file written afresh gets the taken rows again.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
    // The three files are gone, so whatever appears next can only come from the store, including
    // the rows of keys taken much earlier.
    store.setInt("after", 5);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(reopened(), (Entries{{"after", 5}, {"also kept", 1}, {"kept", 1}, {"set", 2}}));

    // Reaches the rows of taken keys too, even though entries() does not list them.
    store.deleteAll();
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(reopened().empty());
}

TEST_F(StoreTest, DestructorFlushesPendingChanges) {
    {
        // There is no flush() in this block: leaving it destroys the store, and that alone has to
        // write both changes.
        KeyValueStore store(log_);
        ASSERT_TRUE(store.open(path_));
        store.setInt("level", 12);
        store.setString("theme", "night");
        EXPECT_TRUE(store.dirty());
    }
    const Entries expected = {{"level", 12}, {"theme", std::string("night")}};
    EXPECT_EQ(reopened(), expected);
}

TEST_F(StoreTest, DirtyMeansUnwrittenChanges) {
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    EXPECT_FALSE(store.dirty());
    store.setInt("a", 1);
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.dirty());
    store.setInt("a", 1);  // same value: nothing to write
    store.deleteKey("absent");
    EXPECT_FALSE(store.dirty());
    // Unlike the absent key above, this one has a row on disk, so deleting it is a change still to
    // be written.
    store.deleteKey("a");
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.dirty());
    EXPECT_TRUE(store.flush());  // nothing to do is a success
}

TEST_F(StoreTest, FlushTouchesOnlyChangedRows) {
    {
        KeyValueStore store(log_);
        ASSERT_TRUE(store.open(path_));
        // Keys k0 to k49, each holding its own number, which is how the test can later set k3 to 3
        // without changing it.
        for (int i = 0; i < 50; ++i) store.setInt(std::string("k").append(std::to_string(i)), i);
        ASSERT_TRUE(store.flush());
    }
    // Record every row the store writes from here on.
    sql(path_,
        "CREATE TABLE touched(key TEXT);"
        "CREATE TRIGGER t_ins AFTER INSERT ON kv BEGIN INSERT INTO touched VALUES(new.key); END;"
        "CREATE TRIGGER t_upd AFTER UPDATE ON kv BEGIN INSERT INTO touched VALUES(new.key); END;"
        "CREATE TRIGGER t_del AFTER DELETE ON kv BEGIN INSERT INTO touched VALUES(old.key); END;");
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    store.setInt("k7", 700);
    store.deleteKey("k9");
    store.setInt("k3", 3);  // unchanged
    store.setString("new", "n");
    ASSERT_TRUE(store.flush());
    // The second flush has nothing to write; if it wrote the rows again, the triggers would record
    // them twice.
    ASSERT_TRUE(store.flush());
    // Of the 50 rows only the updated k7 and the deleted k9 may appear, with the inserted one
    // beside them, and each of them once.
    EXPECT_EQ(column(path_, "SELECT key FROM touched ORDER BY key"), (std::vector<std::string>{"k7", "k9", "new"}));
}

struct Garbage {
    const char* name;
    // Builds the bytes to put at the store's path. Cases that start from a real database make it
    // in the scratch folder, which is removed before the store is opened.
    std::function<std::string(const fs::path& scratch)> bytes;
};

TEST_F(StoreTest, DamagedFileIsMovedAsideAndKept) {
    const std::vector<Garbage> cases = {
        {"random bytes",
         [](const fs::path&) {
             // With a fixed seed the generator's output is set by the C++ standard, so the same
             // bytes are tried on each run.
             std::mt19937 rng(7);
             std::string b(4096, '\0');
             for (char& c : b) c = static_cast<char>(rng());
             return b;
         }},
        {"text file", [](const fs::path&) { return std::string("level=3\ncoins=120\nthis is not a database\n"); }},
        // SQLite takes a file of one byte for an empty database and writes over it.
        {"one byte", [](const fs::path&) { return std::string("x"); }},
        {"one zero byte", [](const fs::path&) { return std::string(1, '\0'); }},
        {"sqlite header then garbage",
         [](const fs::path&) {
             // The length of 16 keeps the NUL that ends SQLite's file header; the filler after it
             // brings the file to 4096 bytes.
             std::string b("SQLite format 3\0", 16);
             b += std::string(4096 - 16, '\x5a');
             return b;
         }},
        {"store cut short",
         [](const fs::path& scratch) {
             const fs::path full = scratch / "full.sqlite";
             sql(full, "PRAGMA page_size=1024; CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                       "ival INTEGER, sval TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                       "WHERE i<300) INSERT INTO kv SELECT 'key'||i, 1, NULL, printf('%.200c', 'v') FROM n;");
             // 300 rows of about 200 bytes fill some 60 pages of 1024 bytes, and only the first
             // three are kept: the start of the file is in order but most of its pages are absent.
             return readBytes(full).substr(0, 3 * 1024);
         }},
        {"store with a broken index",
         [](const fs::path& scratch) {
             // Every row still reads; only the integrity check sees the key index is wrecked.
             const fs::path full = scratch / "index.sqlite";
             sql(full, "PRAGMA page_size=1024; CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                       "ival INTEGER, sval TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                       "WHERE i<300) INSERT INTO kv SELECT 'key'||i, 0, i, NULL FROM n;");
             const auto roots = column(full, "SELECT rootpage FROM sqlite_master WHERE type = 'index'");
             std::string b = readBytes(full);
             // Pages are numbered from 1, so page n begins at byte (n - 1) * 1024, and page 3, for
             // example, at 2048. The first byte there is the page type. The 1024 has to match the
             // page size set above.
             b.at(static_cast<size_t>(std::stoi(roots.at(0)) - 1) * 1024) = '\x55';  // no such page type
             return b;
         }},
        {"someone else's database",
         [](const fs::path& scratch) {
             // A sound database, but without the store's table; using it would mix the game's data
             // into someone else's file.
             const fs::path other = scratch / "other.sqlite";
             sql(other, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('ada', 5);");
             return readBytes(other);
         }},
        {"store table of another shape",
         [](const fs::path& scratch) {
             // The table has the right name but other columns, so a check of the name alone would
             // let it through.
             const fs::path other = scratch / "shape.sqlite";
             sql(other, "CREATE TABLE kv(name TEXT, number INTEGER); INSERT INTO kv VALUES('coins', 5);");
             return readBytes(other);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, and a file moved aside in an earlier case would spoil the
        // count of one below.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        const fs::path scratch = dir_ / "scratch";
        fs::create_directories(scratch);
        const std::string bytes = c.bytes(scratch);
        fs::remove_all(scratch);
        writeBytes(path_, bytes);

        engine::Log log;
        {
            KeyValueStore store(log);
            // Opening succeeds although the file was bad, because a new and empty store takes its
            // place at the path.
            ASSERT_TRUE(store.open(path_));
            EXPECT_TRUE(store.entries().empty());
            store.setInt("coins", 9);
            EXPECT_TRUE(store.flush());
        }
        const auto moved = asides();
        ASSERT_EQ(moved.size(), 1u);
        // Byte for byte as it was: the attempts to open the file must not have altered what the
        // player may want to recover.
        EXPECT_EQ(readBytes(moved[0]), bytes);
        EXPECT_EQ(linesContaining(log, "damaged"), 1u);
        EXPECT_TRUE(log.contains(moved[0].string())) << "the log line must say where the file went";
        EXPECT_EQ(reopened(), (Entries{{"coins", 9}}));
    }
}

// A file that opens cleanly but refuses our writes for good (a schema of someone else's, a damaged page the
// checks at open do not reach) would lose every change of every session if it stayed: it goes aside like a
// damaged file and what memory holds, the file's rows included, goes to a fresh store in the same flush.
TEST_F(StoreTest, AFileThatRefusesWritesForGoodIsMovedAsideAndMemoryWrittenAfresh) {
    // Each statement leaves the existing rows 5 and 1 valid, so the file opens without complaint
    // and refuses only later. The check allows numbers below 6, and the unique index refuses a
    // second 6.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a trigger that aborts inserts",
         "CREATE TRIGGER no_ins BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'read only, says the trigger'); END;"},
        {"a trigger that fails updates", "CREATE TRIGGER no_upd BEFORE UPDATE ON kv BEGIN SELECT RAISE(FAIL, 'no'); END;"},
        {"a check of someone else's on the values",
         "CREATE TABLE kv2(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER CHECK(ival < 6), sval TEXT);"
         "INSERT INTO kv2 SELECT * FROM kv; DROP TABLE kv; ALTER TABLE kv2 RENAME TO kv;"},
        {"an index of someone else's that forbids equal numbers", "CREATE UNIQUE INDEX one_each ON kv(ival);"},
    };
    for (const auto& [what, schema] : cases) {
        SCOPED_TRACE(what);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        {
            KeyValueStore store(log_);
            ASSERT_TRUE(store.open(path_));
            store.setInt("best", 5);
            store.setInt("old", 1);
            ASSERT_TRUE(store.flush());
        }
        sql(path_, schema);
        // Read once the SQL connection is closed, so it is the file just as the store will find
        // it.
        const std::string refusing = readBytes(path_);

        engine::Log log;
        KeyValueStore store(log);
        ASSERT_TRUE(store.open(path_));
        ASSERT_TRUE(asides().empty()) << "it opens cleanly";
        // The changes are picked so that each schema meets one it refuses: the update of "best" to
        // 6 breaks the check and the update trigger, while the new key "twin" fires the insert
        // trigger and repeats the number 6.
        store.setInt("best", 6);
        store.setInt("twin", 6);
        store.deleteKey("old");
        store.setString("name", "Ada");
        // True, because the flush that was refused also moves the file and writes memory to the
        // new one; the caller sees a save that worked.
        EXPECT_TRUE(store.flush());
        EXPECT_FALSE(store.dirty());
        const auto moved = asides();
        ASSERT_EQ(moved.size(), 1u);
        // The refused attempt must have been rolled back in full, leaving none of the new values
        // in the file that was moved.
        EXPECT_EQ(readBytes(moved[0]), refusing);
        EXPECT_EQ(linesContaining(log, "moved it to " + moved[0].string()), 1u);
        EXPECT_EQ(linesContaining(log, "could not save"), 0u);
        // Later changes land in the fresh file as usual.
        store.setInt("later", 7);
        EXPECT_TRUE(store.flush());
        // "old" stays away because it had been deleted in memory, and "later" shows that the store
        // now writes to the new file.
        EXPECT_EQ(reopened(), (Entries{{"best", 6}, {"later", 7}, {"name", std::string("Ada")}, {"twin", 6}}));
        EXPECT_EQ(asides().size(), 1u);
    }
}

// Every connection this process opens gets a commit hook that, while switched on, refuses any transaction
// that changed rows: a disk (or a library) that refuses writes whatever file they go to.
class RefuseAllRowWrites {
public:
    // Registers install() for connections opened from now on, so the guard has to exist before the
    // store opens. The cast is the form SQLite's interface asks for.
    RefuseAllRowWrites() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install)); }
    ~RefuseAllRowWrites() {
        // Connections that are already open keep their hook after the registration is cancelled,
        // so the switch is turned off as well.
        on = false;
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install));
    }
    // Static because the hook is a plain function pointer and has no object to ask.
    static inline bool on = false;

private:
    static int install(sqlite3* db, char**, const sqlite3_api_routines*) {
        // A commit hook that returns nonzero turns the commit into a rollback. Creating a table
        // does not add to the count of changed rows, so a new store can still be set up and it is
        // the writing of entries that fails.
        sqlite3_commit_hook(db, [](void* arg) { return on && sqlite3_total_changes(static_cast<sqlite3*>(arg)) > 0 ? 1 : 0; },
                            db);
        return SQLITE_OK;
    }
};

// When the fresh store refuses as well, the fault is not the file's: moving files aside at every flush would
// only pile them up. One goes aside; after that the changes wait in memory until writes land again.
TEST_F(StoreTest, WhenTheFreshStoreRefusesTooOnlyOneFileGoesAside) {
    RefuseAllRowWrites refuse;
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    store.setInt("kept", 1);
    // Switched on after the open, so the store starts out sound and the fault shows only when it
    // saves.
    RefuseAllRowWrites::on = true;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(store.flush());
    // The first failing flush moved one file; the two after it must not move the store that
    // replaced it.
    EXPECT_EQ(asides().size(), 1u);
    EXPECT_EQ(linesContaining(log_, "refuses every write"), 1u);
    EXPECT_EQ(linesContaining(log_, "could not save"), 1u);
    RefuseAllRowWrites::on = false;
    // Nothing was changed in between, so this writes the entry that had been waiting since before
    // the first failure.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(asides().size(), 1u);
    EXPECT_EQ(reopened(), (Entries{{"kept", 1}}));
}

TEST_F(StoreTest, DamagedFileTakesTheNextFreeNameAndItsLog) {
    // Earlier damaged copies from this second (and the next few) must not be overwritten.
    const long long now = static_cast<long long>(std::time(nullptr));
    // The name carries the time in seconds, and open() may run a moment later. Filling the 32
    // names from one second ago to 30 seconds ahead means that the plain name is taken whenever it
    // runs.
    for (long long t = now - 1; t <= now + 30; ++t) writeBytes(path_ + ".damaged-" + std::to_string(t), "older");
    writeBytes(path_, "garbage garbage garbage garbage");
    // A write-ahead log beside it may hold its latest writes: it goes with the file.
    writeBytes(path_ + "-wal", "a log that belongs to the garbage");

    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    std::vector<fs::path> numbered;
    // Picks out the file just moved by its contents, since its time stamp is not known here.
    for (const auto& p : asides())
        if (readBytes(p) != "older") numbered.push_back(p);
    ASSERT_EQ(numbered.size(), 1u);
    // The first free number is 1, so the name ends in the second it was moved followed by -1.
    EXPECT_TRUE(std::regex_match(numbered[0].filename().string(), std::regex(R"(store\.sqlite\.damaged-\d+-1)")))
        << numbered[0];
    EXPECT_EQ(readBytes(numbered[0]), "garbage garbage garbage garbage");
    EXPECT_EQ(readBytes(numbered[0].string() + "-wal"), "a log that belongs to the garbage");
    // The new store may have a log of its own or none at all; what matters is that it does not
    // pick up the one that belonged to the garbage.
    EXPECT_NE(readBytes(path_ + "-wal"), "a log that belongs to the garbage");
    for (const auto& p : asides()) {
        if (p != numbered[0]) {
            EXPECT_EQ(readBytes(p), "older");
        }
    }
    store.setInt("fine", 1);
    EXPECT_TRUE(store.flush());
}

TEST_F(StoreTest, ZeroLengthFileIsAnEmptyStoreNotDamage) {
    // SQLite treats a file of length zero as a new database, so there is nothing in it to rescue.
    writeBytes(path_, "");
    {
        KeyValueStore store(log_);
        ASSERT_TRUE(store.open(path_));
        store.setInt("a", 1);
        EXPECT_TRUE(store.flush());
    }
    EXPECT_TRUE(asides().empty());
    EXPECT_TRUE(log_.lines().empty());
    EXPECT_EQ(reopened(), (Entries{{"a", 1}}));
}

TEST_F(StoreTest, RowsThatDoNotFitAreSkippedNotTheWholeStore) {
    {
        KeyValueStore store(log_);
        ASSERT_TRUE(store.open(path_));
        store.setInt("good", 1);
        store.setString("fine", "yes");
        ASSERT_TRUE(store.flush());
    }
    // In the file, kind 0 marks an int and 1 a string. The rows fail in five ways: a kind of 9, an
    // int with no value, 2^40, which is too big for an int, text in the number column, and a
    // string with no value.
    sql(path_,
        "INSERT INTO kv VALUES('unknown kind', 9, 1, NULL);"
        "INSERT INTO kv VALUES('int without value', 0, NULL, NULL);"
        "INSERT INTO kv VALUES('int too big', 0, 1099511627776, NULL);"
        "INSERT INTO kv VALUES('int as text', 0, 'seven', NULL);"
        "INSERT INTO kv VALUES('string without value', 1, NULL, NULL);");
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.entries(), (Entries{{"fine", std::string("yes")}, {"good", 1}}));
    // The count in the line covers the five rows added by hand, so the loss is reported and not
    // silent.
    EXPECT_TRUE(log_.contains("skipped 5 unreadable entries"));
    EXPECT_TRUE(asides().empty());
    // A key that held an unfit row can be written again.
    store.setInt("unknown kind", 2);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(reopened(), (Entries{{"fine", std::string("yes")}, {"good", 1}, {"unknown kind", 2}}));
}

TEST_F(StoreTest, OpenCreatesMissingFolders) {
    // The fixture made only the outermost folder; changing path_ also makes reopened() look at the
    // new place.
    path_ = (dir_ / "a" / "b" / "c" / "store.sqlite").string();
    {
        KeyValueStore store(log_);
        ASSERT_TRUE(store.open(path_));
        EXPECT_EQ(store.path(), path_);
        store.setInt("deep", 3);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_TRUE(fs::is_regular_file(path_));
    EXPECT_EQ(reopened(), (Entries{{"deep", 3}}));
}

TEST_F(StoreTest, WhenNoStoreCanBeMadeItWorksInMemory) {
    struct Case {
        const char* name;
        std::function<std::string(const fs::path& dir)> blocked;  // makes a path no store can live at
    };
    const std::vector<Case> cases = {
        {"the path is a folder",
         [](const fs::path& dir) {
             // The folder has something inside, so a plain remove would not get rid of it either.
             fs::create_directories(dir / "folder.sqlite" / "inside");
             return (dir / "folder.sqlite").string();
         }},
        {"a parent is a file",
         [](const fs::path& dir) {
             // No folder can be made below a plain file, so creating the missing parents fails.
             writeBytes(dir / "plain", "x");
             return (dir / "plain" / "store.sqlite").string();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.blocked(dir_);
        engine::Log log;
        KeyValueStore store(log);
        // False tells the caller that nothing will be kept, but the store stays usable and still
        // knows its path.
        EXPECT_FALSE(store.open(path));
        EXPECT_EQ(store.path(), path);
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains(path));
        store.setInt("coins", 4);
        store.setString("name", "Ada");
        EXPECT_EQ(store.getInt("coins"), 4);
        EXPECT_EQ(store.getString("name"), "Ada");
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(store.dirty());
        // Still the one error from the open: a flush that cannot succeed returns false without
        // logging again.
        EXPECT_EQ(log.errorCount(), 1);
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.sqlite" / "inside")) << "a folder in the way is left alone";
    EXPECT_EQ(readBytes(dir_ / "plain"), "x");
}

// Writes fail even for root: the store file is swapped for a folder while the game runs.
TEST_F(StoreTest, FailedFlushKeepsChangesAndRetriesAfterTheFault) {
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    store.setInt("before", 1);
    ASSERT_TRUE(store.flush());

    // The store still has the old file open, so the fault is at the path, where a folder now
    // stands in the way.
    fs::remove(path_);
    fs::create_directory(path_);
    store.setInt("during", 2);
    store.setString("name", "Ada");
    // Deleted and set again while saving is impossible: the retry must write the last state, 3,
    // and not replay the delete.
    store.deleteKey("before");
    store.setInt("before", 3);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(linesContaining(log_, "could not save"), 1u) << "one line per run of failures, not per frame";
    EXPECT_TRUE(log_.contains(path_));
    EXPECT_EQ(store.getInt("during"), 2);
    EXPECT_EQ(store.getInt("before"), 3);

    // Removes a folder only when it is empty, so it also relies on the store having put nothing
    // inside.
    fs::remove(path_);
    store.setInt("after", 4);
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.dirty());
    EXPECT_TRUE(log_.contains("saved the changes kept in memory"));
    // The file at the path is new: what was flushed before the fault must be there too.
    EXPECT_EQ(reopened(), (Entries{{"after", 4}, {"before", 3}, {"during", 2}, {"name", std::string("Ada")}}));
}

TEST_F(StoreTest, FileRemovedBehindOurBackIsWrittenAgain) {
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    store.setInt("level", 5);
    store.setString("theme", "dark");
    ASSERT_TRUE(store.flush());
    // The companions go too, so nothing of the old store is left on disk; removing a file that is
    // not there is not an error.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);

    EXPECT_EQ(store.getInt("level"), 5) << "reads come from memory";
    // Gives the flush something to write, since one without changes has nothing to do.
    store.setInt("coins", 1);
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(log_.contains("was removed or replaced"));
    // "level" and "theme" had been saved and were not dirty, yet they must be in the new file, so
    // the store has to write its whole memory and not just the latest change.
    EXPECT_EQ(reopened(), (Entries{{"coins", 1}, {"level", 5}, {"theme", std::string("dark")}}));
}

// Writes past a file-size limit fail with EFBIG for root too: the closest thing to a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Going past the limit raises SIGXFSZ, which ends the process by default; once it is
        // ignored, the write returns an error that the store can handle.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. An ordinary user may raise it again up to the hard
        // limit, which the destructor needs.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal's handler does, so no write can meet the low limit
        // with the default action in force.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(StoreTest, DiskFullKeepsChangesAndRetries) {
    Entries expected;
    {
        KeyValueStore store(log_);
        ASSERT_TRUE(store.open(path_));
        for (int i = 0; i < 20; ++i) {
            store.setInt("k" + std::to_string(i), i);
            expected.emplace_back("k" + std::to_string(i), i);
        }
        store.setInt("before", 1);
        ASSERT_TRUE(store.flush());
    }
    // The retry compares with the file; it too must write only what changed.
    sql(path_,
        "CREATE TABLE touched(key TEXT);"
        "CREATE TRIGGER t_ins AFTER INSERT ON kv BEGIN INSERT INTO touched VALUES(new.key); END;"
        "CREATE TRIGGER t_upd AFTER UPDATE ON kv BEGIN INSERT INTO touched VALUES(new.key); END;"
        "CREATE TRIGGER t_del AFTER DELETE ON kv BEGIN INSERT INTO touched VALUES(old.key); END;");
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));

    // 200 KiB, far more than the small file under test, so it cannot fit below the limit.
    const std::string big(200 * 1024, 'r');
    {
        // The limit is the present size of the file, so files can still be written up to that
        // length but not beyond it.
        FileSizeLimit full(static_cast<rlim_t>(fs::file_size(path_)));
        store.setString("replay", big);
        store.setInt("before", 2);
        store.deleteKey("k5");
        // The large value fails the whole flush, so the small update and the delete that go with
        // it have to wait as well.
        EXPECT_FALSE(store.flush());
        EXPECT_FALSE(store.flush());
    }
    EXPECT_EQ(linesContaining(log_, "could not save"), 1u);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.getString("replay"), big);

    // The limit ended with the block above, and the same waiting changes must now go through
    // without being set again.
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.dirty());
    expected.emplace_back("before", 2);
    expected.emplace_back("replay", big);
    std::erase_if(expected, [](const auto& e) { return e.first == "k5"; });
    // Sorted as text, as the store orders its keys: k10 comes before k2.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reopened(), expected);
    // Each key appears once: what the failed attempts recorded was rolled back with them, and the
    // 19 untouched rows were not written again.
    EXPECT_EQ(column(path_, "SELECT key FROM touched ORDER BY key"),
              (std::vector<std::string>{"before", "k5", "replay"}));
}

// Permissions only stop writes for an ordinary user; root gets the two tests above instead.
TEST_F(StoreTest, ReadOnlyFileAndFolderKeepChangesInMemory) {
    {
        KeyValueStore store(log_);
        ASSERT_TRUE(store.open(path_));
        store.setInt("saved", 1);
        ASSERT_TRUE(store.flush());
    }
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Without the write right on the folder, SQLite cannot create its companion files there
    // either.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    // Tries the write itself and does not ask who the user is, so the test is skipped wherever
    // permissions turn out not to hold.
    const int probe = ::open(path_.c_str(), O_WRONLY);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "permissions do not stop this user from writing (root)";
    }

    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.getInt("saved"), 1) << "a read-only store still loads";
    store.setInt("unsaved", 2);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(linesContaining(log_, "could not save"), 1u);
    EXPECT_EQ(store.getInt("unsaved"), 2);
    EXPECT_TRUE(asides().empty()) << "read-only is not damage";

    fs::permissions(dir_, fs::perms::owner_all);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    // The same store object saves as soon as writing is allowed; it need not be opened again.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(reopened(), (Entries{{"saved", 1}, {"unsaved", 2}}));
}

// A file the user cannot read at all is moved aside like a damaged one.
TEST_F(StoreTest, UnreadableFileIsMovedAside) {
    writeBytes(path_, "whatever was here");
    // Takes away the right to read the file but not the right to rename it, which depends on the
    // folder, so it can still be moved aside.
    fs::permissions(path_, fs::perms::none);
    const int probe = ::open(path_.c_str(), O_RDONLY);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "permissions do not stop this user from reading (root)";
    }
    KeyValueStore store(log_);
    ASSERT_TRUE(store.open(path_));
    ASSERT_EQ(asides().size(), 1u);
    EXPECT_TRUE(log_.contains(asides()[0].string()));
    store.setInt("a", 1);
    EXPECT_TRUE(store.flush());
}

// Sets or unsets one environment variable for as long as the object lives, then puts back what was
// there. An absent value means unset, which is not the same as set to an empty string.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied at once, because the pointer from getenv may no longer be valid after the
        // variable is changed.
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Keeps the pointer and not a copy, so the name must outlive the guard; the callers here pass
    // string literals.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(StoreDefaultPath, HonoursXdgDataHomeAndFallsBackToHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string home;
        std::string expected;
    };
    // A trailing slash must not be doubled, and an empty or relative data folder counts as unset,
    // so the path then comes from the home folder.
    const std::vector<Case> cases = {
        {"/data/games", "/home/ada", "/data/games/dicefuse/store.sqlite"},
        {"/data/games/", "/home/ada", "/data/games/dicefuse/store.sqlite"},
        {std::nullopt, "/home/ada", "/home/ada/.local/share/dicefuse/store.sqlite"},
        {"", "/home/ada", "/home/ada/.local/share/dicefuse/store.sqlite"},
        {"relative/dir", "/home/ada/", "/home/ada/.local/share/dicefuse/store.sqlite"},  // relative is invalid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)"));
        // Both guards end with the iteration, so each case starts from the real environment and
        // the process gets it back afterwards.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(KeyValueStore::defaultPath(), c.expected);
    }
}

// What the player should know reaches the notices beside its log line: one notice per trouble, none when
// all is well, and a run of failing flushes posts once, as it logs once.
TEST_F(StoreTest, TroublesThePlayerShouldKnowOfArePostedAsNotices) {
    using engine::NoticeKind;
    // One kind of trouble: before() prepares the path, during() acts on the open store, and
    // expected lists the notices in the order they are taken.
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> before;  // what the file is like at open
        std::function<void(KeyValueStore&, const std::string& path)> during;  // what happens after open
        std::vector<NoticeKind> expected;
    };
    // An ordinary session of one change and one save. The result of the flush is ignored, because
    // in the memory-only case it fails.
    const auto keep = [](KeyValueStore& s, const std::string&) {
        s.setInt("best", 5);
        s.flush();
    };
    const std::vector<Case> cases = {
        {"a sound store", [](const std::string&) {}, keep, {}},
        {"a damaged file at open", [](const std::string& p) { writeBytes(p, "this is not a database"); }, keep,
         {NoticeKind::StoreMovedAside}},
        {"no store can be made at the path",
         [](const std::string& p) { fs::create_directories(fs::path(p) / "inside"); }, keep,
         {NoticeKind::StoreMemoryOnly}},
        {"saves fail three times in a row", [](const std::string&) {},
         [](KeyValueStore& s, const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
             for (int i = 0; i < 3; ++i) {
                 // Sets a different number in each round, so there is a change waiting every time
                 // and each flush really tries to write.
                 s.setInt("try", i);
                 s.flush();
             }
         },
         {NoticeKind::StoreNotSaved}},
        {"a file that refuses every write",
         [](const std::string& p) {
             {
                 // The file is first made by a store that closes at the end of this block, so the
                 // trigger is then added to a sound file and nothing is wrong at open.
                 engine::Log log;
                 KeyValueStore s(log);
                 s.open(p);
                 s.setInt("old", 1);
                 s.flush();
             }
             sql(p, "CREATE TRIGGER no_ins BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'no'); END;");
         },
         keep, {NoticeKind::StoreReplaced}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        c.before(path_);
        engine::Log log;
        engine::Notices notices;
        KeyValueStore store(log, &notices);
        // The result is not checked, because one of the cases is about an open that fails.
        store.open(path_);
        c.during(store, path_);
        std::vector<NoticeKind> kinds;
        for (const engine::Notice& n : notices.take()) kinds.push_back(n.kind);
        // Compares kinds and count together, so a second notice for the same trouble fails as
        // surely as a missing one.
        EXPECT_EQ(kinds, c.expected);
    }
}

}  // namespace
