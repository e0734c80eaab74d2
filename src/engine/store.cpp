#include "engine/store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "engine/notices.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

enum Kind { KindInt = 0, KindString = 1 };

// Files SQLite may keep beside the database. They belong to it and go aside with a damaged file: a
// write-ahead log may hold its latest writes, and must not be taken for the new store's own.
const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

// The first bytes of every SQLite database file, its terminating zero included.
constexpr char kSqliteHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

std::string describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys != 0) text += std::string(" (") + std::strerror(sys) + ")";
    return text;
}

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A write of ours that fails like this fails the same way at every retry: the file is damaged where the checks
// at open did not look, or its schema is not only ours (a trigger that aborts, a constraint, an index we never
// made). Our own statements on our own table cannot break a constraint or name a missing object. Anything
// else (busy, read-only, full, an I/O error, out of memory) may pass, and is retried.
bool refusesForGood(int rc) {
    const int primary = rc & 0xff;
    return isDamage(rc) || primary == SQLITE_CONSTRAINT || primary == SQLITE_ERROR || primary == SQLITE_MISMATCH;
}

// Runs a statement without parameters; fills `first` with the first column of the first row if asked.
int run(sqlite3* db, const char* sql, std::string* first = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool gotFirst = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && !gotFirst) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            *first = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))) : "";
            gotFirst = true;
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}


// A URI that reads the file as it is, without the log and lock files a folder we cannot write refuses.
std::string readOnlyUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?mode=ro&immutable=1";
}

}  // namespace

KeyValueStore::KeyValueStore(Log& log, Notices* notices) : log_(log), notices_(notices) {}

KeyValueStore::~KeyValueStore() {
    if (opened_) flush();
    closeDatabase();
}

const std::string& KeyValueStore::path() const { return path_; }

void KeyValueStore::notify(NoticeKind kind, const std::string& detail) {
    if (notices_) notices_->post(kind, detail);
}

std::string KeyValueStore::defaultPath() {
    auto under = [](std::string dir, const std::string& rest) {
        while (!dir.empty() && dir.back() == '/') dir.pop_back();
        return dir + rest;
    };
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return under(xdg, "/dicefuse/store.sqlite");
    // The home folder: $HOME, else the password database's entry, else the working folder.
    auto home = []() -> std::string {
        if (const char* h = std::getenv("HOME"); h && *h) return h;
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
        return ".";
    };
    return under(home(), "/.local/share/dicefuse/store.sqlite");
}

bool KeyValueStore::open(const std::string& path) {
    if (opened_) flush();
    closeDatabase();
    entries_.clear();
    pending_.clear();
    taken_.clear();
    clearFile_ = false;
    opened_ = memoryOnly_ = lostFile_ = failing_ = replacedRefusing_ = false;
    path_ = path;

    std::map<std::string, Value> loaded;
    int badRows = 0;
    std::string why;
    if (!openFresh(loaded, badRows, why, true)) {
        closeDatabase();
        memoryOnly_ = true;
        log_.error("store: cannot keep a store at " + path_ + " (" + why +
                   "); values stay in memory only this session");
        notify(NoticeKind::StoreMemoryOnly, path_ + ": " + why);
        return false;
    }
    entries_ = std::move(loaded);
    opened_ = true;
    if (badRows > 0)
        log_.warning("store: skipped " + std::to_string(badRows) + " unreadable entr" +
                     (badRows == 1 ? "y" : "ies") + " in " + path_);
    return true;
}

KeyValueStore::OpenResult KeyValueStore::openDatabase(std::map<std::string, Value>& loaded, int& badRows,
                                                      std::string& why, bool readOnlyCopy) {
    loaded.clear();
    badRows = 0;
    std::error_code ec;
    const fs::path file(path_);
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            why = "cannot create folder " + file.parent_path().string() + ": " + ec.message();
            return OpenResult::Failed;
        }
    }

    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0) {
        // Never move a folder or a device aside: that is somebody's mistake in the path, not our file.
        if (!S_ISREG(st.st_mode)) {
            why = "the path is not a regular file";
            return OpenResult::Failed;
        }
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            why = std::string("cannot read it: ") + std::strerror(err);
            return err == EACCES || err == EIO ? OpenResult::Damaged : OpenResult::Failed;
        }
        // Only an empty file may become a store. SQLite takes a file of a single byte for an empty database
        // and writes over it; whatever is in a file that does not begin with SQLite's header is somebody's, and
        // goes aside like any other damaged file.
        char header[sizeof kSqliteHeader] = {};
        const ssize_t got = st.st_size > 0 ? ::read(fd, header, sizeof header) : 0;
        ::close(fd);
        if (st.st_size > 0 && (got != ssize_t(sizeof header) || std::memcmp(header, kSqliteHeader, sizeof header) != 0)) {
            why = "file is not a database";
            return OpenResult::Damaged;
        }
    }

    int rc = readOnlyCopy ? sqlite3_open_v2(readOnlyUri(path_).c_str(), &db_,
                                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                          : sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = describe(db_, rc);
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another copy of the game may hold the lock for a moment; a locked file is busy, not damaged.
    sqlite3_busy_timeout(db_, 250);

    // The full check, not the quick one: a key index that disagrees with its table (a duplicated key) passes
    // the quick check, and then every write fails. A store is a few hundred short rows, so this stays cheap
    // (bench/engine_store_bench.cpp measures it).
    std::string verdict;
    rc = run(db_, "PRAGMA integrity_check", &verdict);
    if (rc != SQLITE_OK) {
        why = describe(db_, rc);
        // A plain error here is the file's content (say, "unsupported file format"): it fails the same way at
        // every open, so it goes aside rather than keep every session in memory only.
        return (rc & 0xff) == SQLITE_ERROR || isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
    if (verdict != "ok") {
        why = "integrity check: " + verdict;
        return OpenResult::Damaged;
    }

    std::string count;
    rc = run(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'", &count);
    if (rc != SQLITE_OK) {
        why = describe(db_, rc);
        return isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
    if (count == "0") {
        // An empty database (a new or zero-length file) becomes a store; any other database is not ours.
        std::string objects;
        rc = run(db_, "SELECT count(*) FROM sqlite_master", &objects);
        if (rc != SQLITE_OK) {
            why = describe(db_, rc);
            return isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
        }
        if (objects != "0") {
            why = "a database without the store's table";
            return OpenResult::Damaged;
        }
    }

    if (count == "0") {
        rc = run(db_,
                 "CREATE TABLE IF NOT EXISTS kv("
                 "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, sval TEXT)");
        if (rc != SQLITE_OK) {
            why = describe(db_, rc);
            return OpenResult::Failed;
        }
    }

    // Preparing these checks the columns and the primary key the upsert relies on.
    rc = sqlite3_prepare_v2(db_,
                            "INSERT INTO kv(key, kind, ival, sval) VALUES(?1, ?2, ?3, ?4) "
                            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ival = excluded.ival, "
                            "sval = excluded.sval",
                            -1, &upsert_, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &erase_, nullptr);
    if (rc != SQLITE_OK) {
        why = "the store's table has the wrong shape: " + describe(db_, rc);
        return (rc & 0xff) == SQLITE_ERROR || isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }

    if (!readAll(loaded, badRows, rc, why)) return isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;

    // Only now that the file is known to be ours may anything be written to it. A write-ahead log makes
    // each flush one append without waiting for the disk twice; a power cut can lose the last flushes but
    // never leaves a half-written one. Best effort: a read-only file keeps its mode and fails at flush.
    run(db_, "PRAGMA journal_mode = WAL");
    run(db_, "PRAGMA synchronous = NORMAL");

    if (::stat(path_.c_str(), &st) != 0) {
        why = std::string("the file vanished while opening: ") + std::strerror(errno);
        return OpenResult::Failed;
    }
    device_ = static_cast<unsigned long long>(st.st_dev);
    inode_ = static_cast<unsigned long long>(st.st_ino);
    return OpenResult::Ok;
}

bool KeyValueStore::openFresh(std::map<std::string, Value>& loaded, int& badRows, std::string& why,
                              bool allowReadOnly) {
    const OpenResult result = openDatabase(loaded, badRows, why, false);
    if (result == OpenResult::Ok) return true;
    if (result == OpenResult::Failed) {
        closeDatabase();
        // A store in a locked-down file and folder, or on a full disk, cannot even be read the usual way (the
        // write-ahead log needs its index file beside it). Load it as a snapshot: the player keeps their
        // progress, and every flush opens the file again for writing, fails, is reported, and retries until
        // the file can be written again (then it writes what changed).
        if (!allowReadOnly || !isRegularFile(path_)) return false;
        std::string readOnlyWhy;
        if (openDatabase(loaded, badRows, readOnlyWhy, true) != OpenResult::Ok) {
            closeDatabase();
            return false;
        }
        closeDatabase();
        lostFile_ = true;
        log_.warning("store: " + path_ + " cannot be written (" + why + "); loaded it read-only");
        notify(NoticeKind::StoreMemoryOnly, path_ + ": " + why);
        return true;
    }

    std::string where;
    if (!moveAsideAndClose(where, why)) return false;
    log_.warning("store: " + path_ + " was damaged (" + why + "); moved it to " + where +
                 " and started an empty store");
    notify(NoticeKind::StoreMovedAside, where);
    if (openDatabase(loaded, badRows, why, false) == OpenResult::Ok) return true;
    closeDatabase();
    return false;
}

bool KeyValueStore::moveAsideAndClose(std::string& where, std::string& why) {
    // Moved while the connection is still open: closing would delete a write-ahead log that SQLite has
    // looked at, and that log may hold the file's latest writes.
    std::string moveWhy;
    const bool moved = moveAside(where, moveWhy);
    closeDatabase();
    if (!moved) why += "; could not move it aside: " + moveWhy;
    return moved;
}

bool KeyValueStore::moveAside(std::string& where, std::string& why) {
    const std::string base = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    where = base;
    for (int n = 1; exists(where); ++n) where = base + "-" + std::to_string(n);
    if (std::rename(path_.c_str(), where.c_str()) != 0) {
        why = std::strerror(errno);
        return false;
    }
    for (const char* suffix : kCompanions) {
        const std::string companion = path_ + suffix;
        if (exists(companion)) std::rename(companion.c_str(), (where + suffix).c_str());
    }
    return true;
}

bool KeyValueStore::readAll(std::map<std::string, Value>& out, int& badRows, int& rc, std::string& why) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT key, kind, ival, sval FROM kv", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        why = describe(db_, rc);
        return false;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // A row another tool wrote by hand may not fit; skip it rather than lose the whole store.
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT || sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) {
            ++badRows;
            continue;
        }
        std::string key = columnText(stmt, 0);
        const sqlite3_int64 kind = sqlite3_column_int64(stmt, 1);
        if (kind == KindInt && sqlite3_column_type(stmt, 2) == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            if (v >= INT_MIN && v <= INT_MAX) {
                out.emplace(std::move(key), static_cast<int>(v));
                continue;
            }
        } else if (kind == KindString && sqlite3_column_type(stmt, 3) == SQLITE_TEXT) {
            out.emplace(std::move(key), columnText(stmt, 3));
            continue;
        }
        ++badRows;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        why = describe(db_, rc);
        return false;
    }
    rc = SQLITE_OK;
    return true;
}

bool KeyValueStore::fileStillOurs() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_dev) == device_ &&
           static_cast<unsigned long long>(st.st_ino) == inode_;
}

int KeyValueStore::write(const std::map<std::string, Value>* onDisk, std::string& why) {
    auto fail = [&](int rc) {
        why = describe(db_, rc);
        if (!sqlite3_get_autocommit(db_)) run(db_, "ROLLBACK");
        return rc;
    };
    auto upsert = [&](const std::string& key, const Value& value) {
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        bindText(upsert_, 1, key);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert_, 2, KindInt);
            sqlite3_bind_int(upsert_, 3, *i);
        } else {
            sqlite3_bind_int(upsert_, 2, KindString);
            bindText(upsert_, 4, std::get<std::string>(value));
        }
        const int rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    auto erase = [&](const std::string& key) {
        sqlite3_reset(erase_);
        bindText(erase_, 1, key);
        const int rc = sqlite3_step(erase_);
        sqlite3_reset(erase_);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };

    int rc = run(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return fail(rc);
    if (onDisk) {
        // Resync after a fault: the file may be an older copy or brand new, so bring it to what memory
        // holds, touching only the rows that differ.
        for (const auto& [key, value] : *onDisk)
            if (!entries_.count(key) && !taken_.count(key) && (rc = erase(key)) != SQLITE_OK) return fail(rc);
        for (const auto* rows : {&entries_, &taken_})
            for (const auto& [key, value] : *rows) {
                const auto it = onDisk->find(key);
                if ((it == onDisk->end() || it->second != value) && (rc = upsert(key, value)) != SQLITE_OK)
                    return fail(rc);
            }
    } else {
        if (clearFile_ && (rc = run(db_, "DELETE FROM kv")) != SQLITE_OK) return fail(rc);
        for (const auto& key : pending_) {
            const auto it = entries_.find(key);
            if (it != entries_.end())
                rc = upsert(key, it->second);
            else if (!clearFile_)
                rc = erase(key);
            if (rc != SQLITE_OK) return fail(rc);
        }
    }
    rc = run(db_, "COMMIT");
    if (rc != SQLITE_OK) return fail(rc);
    return SQLITE_OK;
}

bool KeyValueStore::replaceRefusingFile(std::string& why) {
    std::string where;
    if (!moveAsideAndClose(where, why)) return false;
    log_.warning("store: " + path_ + " refuses every write (" + why + "); moved it to " + where +
                 " and wrote the " + std::to_string(entries_.size()) + " entries in memory to a fresh store");
    notify(NoticeKind::StoreReplaced, where);
    std::map<std::string, Value> onDisk;
    int badRows = 0;
    if (openDatabase(onDisk, badRows, why, false) == OpenResult::Ok && write(&onDisk, why) == SQLITE_OK) return true;
    // A fresh file of our own that refuses too points at the disk, not the file: moving it aside again at every
    // flush would only pile up copies. From now on the changes stay in memory and are retried.
    replacedRefusing_ = true;
    return false;
}

bool KeyValueStore::flush() {
    if (!opened_) return false;  // memory only: there is no file to hold anything

    bool replaced = false;
    if (!lostFile_ && !fileStillOurs()) {
        // Removed, renamed or replaced behind our back: the connection would write into a file
        // nobody reads again, so write everything to whatever is at the path now.
        lostFile_ = replaced = true;
    }
    if (!lostFile_ && pending_.empty() && !clearFile_) return true;

    const size_t changes = pending_.size() + (clearFile_ ? 1 : 0);
    std::string why;
    int rc = SQLITE_OK;  // of the write, once the file is open
    bool ok = true;
    if (lostFile_) {
        closeDatabase();
        std::map<std::string, Value> onDisk;
        int badRows = 0;
        ok = openFresh(onDisk, badRows, why, false);
        if (ok) rc = write(&onDisk, why);
    } else {
        rc = write(nullptr, why);
    }
    if (ok && rc != SQLITE_OK) ok = !replacedRefusing_ && refusesForGood(rc) && replaceRefusingFile(why);

    if (ok) {
        if (failing_)
            log_.info("store: saved the changes kept in memory to " + path_);
        else if (replaced)
            log_.warning("store: " + path_ + " was removed or replaced; wrote all " +
                         std::to_string(entries_.size()) + " entries again");
        pending_.clear();
        clearFile_ = false;
        lostFile_ = failing_ = replacedRefusing_ = false;
        writes_++;
        return true;
    }

    // One line per run of failures: flushes come every busy frame and the reason rarely changes.
    if (!failing_) {
        const std::string what = changes > 0 ? std::to_string(changes) + " change" + (changes == 1 ? "" : "s")
                                             : "the entries";
        log_.warning("store: could not save " + what + " to " + path_ + " (" + (replaced ? "the file was removed or replaced; " : "") +
                     why + "); keeping them in memory and retrying at the next flush");
        notify(NoticeKind::StoreNotSaved, path_ + ": " + why);
    }
    failing_ = true;
    // The connection may hold a half-known state; the retry reopens and compares with the file.
    lostFile_ = true;
    closeDatabase();
    return false;
}

bool KeyValueStore::dirty() const { return !pending_.empty() || clearFile_ || lostFile_; }

void KeyValueStore::closeDatabase() {
    if (upsert_) sqlite3_finalize(upsert_);
    if (erase_) sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void KeyValueStore::set(const std::string& key, Value value) {
    const auto it = entries_.find(key);
    if (it != entries_.end() && it->second == value) return;  // nothing changed, nothing to write
    entries_.insert_or_assign(key, std::move(value));
    taken_.erase(key);
    pending_.insert(key);
}

int KeyValueStore::getInt(const std::string& key, int fallback) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : fallback;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : fallback;
}

void KeyValueStore::setInt(const std::string& key, int value) { set(key, value); }

void KeyValueStore::setString(const std::string& key, const std::string& value) { set(key, value); }

bool KeyValueStore::hasKey(const std::string& key) const { return entries_.count(key) != 0; }

bool KeyValueStore::holdsInt(const std::string& key) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && std::holds_alternative<int>(it->second);
}

void KeyValueStore::deleteKey(const std::string& key) {
    if (entries_.erase(key) + taken_.erase(key) != 0) pending_.insert(key);
}

void KeyValueStore::takeKey(const std::string& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    if (!pending_.count(key)) taken_.insert_or_assign(key, std::move(it->second));
    entries_.erase(it);
}

void KeyValueStore::deleteAll() {
    entries_.clear();
    taken_.clear();
    pending_.clear();  // the wholesale delete covers them; keys set afterwards join pending_ again
    clearFile_ = true;
}

std::vector<std::pair<std::string, KeyValueStore::Value>> KeyValueStore::entries() const {
    return {entries_.begin(), entries_.end()};
}

// ---------------------------------------------------------------- session lock

StoreSessionLock::~StoreSessionLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor of the lock file releases the flock
}

StoreSessionLock::Result StoreSessionLock::take(const std::string& storePath, std::string& why) {
    const std::string lockPath = storePath + "-lock";
#if defined(__EMSCRIPTEN__)
    why = "this build cannot lock " + lockPath;
    return Result::Unsupported;
#else
    std::error_code ec;
    const fs::path parent = fs::path(lockPath).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot make " + lockPath + ": " + std::strerror(errno);
        return Result::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            why = "another dicefuse is already playing on " + storePath;
            return Result::Held;
        }
        why = "cannot lock " + lockPath + ": " + std::strerror(err);
        return Result::Unusable;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Result::Taken;
#endif
}

}  // namespace engine
