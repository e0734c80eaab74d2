#pragma once
// Persistent key-value store: settings, progress and records that must outlive the process.
// Everything lives in memory; the SQLite file is written in one transaction per flush, with only the
// keys that changed, so flushing at the end of every busy frame stays cheap.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Log;
class Notices;
enum class NoticeKind;

class KeyValueStore {
public:
    using Value = std::variant<int, std::string>;

    /// `notices`, when given, hears of what the player should know: progress that cannot be kept or saved,
    /// a file moved aside (each posted beside its log line).
    explicit KeyValueStore(Log& log, Notices* notices = nullptr);
    ~KeyValueStore();  // flushes pending changes
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// Opens (creating folders and file as needed) and loads every entry into memory.
    /// A damaged or unreadable file is moved aside (kept: renamed to "<path>.damaged-<unix time>[-n]"),
    /// one log line says so and where it went, and the store starts empty at <path>. Returns false only when
    /// even an empty store cannot be made there (then it works in memory only, logged).
    bool open(const std::string& path);
    /// "$XDG_DATA_HOME/dicefuse/store.sqlite", falling back to "~/.local/share/dicefuse/store.sqlite".
    static std::string defaultPath();
    const std::string& path() const;

    int getInt(const std::string& key, int fallback = 0) const;  // fallback when absent or a string
    std::string getString(const std::string& key,
                          const std::string& fallback = "") const;  // fallback when absent or an int
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;
    bool holdsInt(const std::string& key) const;  // present, and an integer
    void deleteKey(const std::string& key);
    /// Takes the key out of memory at once (reads, hasKey and entries no longer see it) but leaves its row in
    /// the file until the key is set or deleted again, or everything is: a record taken out to be used, and
    /// written anew later, stays on disk as what a crash in between comes back to (a file written afresh gets
    /// the row again). A key whose change is not written yet has no row to keep, and is simply deleted.
    void takeKey(const std::string& key);
    void deleteAll();

    /// Writes every change since the last successful flush in ONE transaction. On failure (read-only file,
    /// disk full, file removed...) logs one line, keeps the changes in memory and retries them at the next
    /// flush: nothing is silently lost. A file that refuses the write for good (damaged, or a schema that is
    /// not only ours) is moved aside like a damaged file at open, logged, and everything in memory is written
    /// to a fresh store in the same flush. Returns true when the file holds everything in memory.
    bool flush();
    bool dirty() const;  // changes not yet written
    /// How many flushes have written something to the file so far: a back end whose file lives in a copy
    /// (a browser's storage) hands the file on whenever this moves.
    unsigned long long writes() const { return writes_; }

    /// Every entry in key order (the script driver dumps them).
    std::vector<std::pair<std::string, Value>> entries() const;

private:
    enum class OpenResult { Ok, Damaged, Failed };

    void set(const std::string& key, Value value);
    void notify(NoticeKind kind, const std::string& detail);
    // Opens the connection, checks the file is one of ours and reads its rows.
    // A read-only copy is a snapshot of a file we may not write: every flush through it fails.
    OpenResult openDatabase(std::map<std::string, Value>& loaded, int& badRows, std::string& why,
                            bool readOnlyCopy);
    // openDatabase, moving a damaged file aside (logged) and starting empty in its place; falls back
    // to a read-only copy of a file that cannot be written when allowed.
    bool openFresh(std::map<std::string, Value>& loaded, int& badRows, std::string& why, bool allowReadOnly);
    bool moveAside(std::string& where, std::string& why);
    /// Moves the file aside, then closes the connection; on failure `why` gets the reason appended.
    bool moveAsideAndClose(std::string& where, std::string& why);
    bool readAll(std::map<std::string, Value>& out, int& badRows, int& rc, std::string& why);
    // One transaction: the pending keys, or (given what the file holds) every difference from memory.
    // SQLITE_OK, or the code of the step that failed (the transaction is rolled back).
    int write(const std::map<std::string, Value>* onDisk, std::string& why);
    // Moves aside a file that refuses writes for good and writes all of memory to a fresh one (logged).
    bool replaceRefusingFile(std::string& why);
    bool fileStillOurs() const;
    void closeDatabase();

    Log& log_;
    Notices* notices_;
    std::string path_;
    std::map<std::string, Value> entries_;
    std::set<std::string> pending_;  // keys changed since the last successful flush (present = upsert)
    std::map<std::string, Value> taken_;  // out of memory, but their rows stay in the file (takeKey)
    bool clearFile_ = false;         // deleteAll() since the last successful flush

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    // Identity of the file the connection holds: if someone removes or replaces it, writes through the
    // old connection would land in a file nobody will read again.
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;

    bool opened_ = false;      // open() made a store on disk and loaded it
    bool memoryOnly_ = false;  // open() could not: never touch the disk this session
    bool lostFile_ = false;    // a flush failed or the file changed under us: resync everything next time
    bool failing_ = false;     // the last flush failed (log once per run of failures, not every frame)
    bool replacedRefusing_ = false;  // this run of failures already replaced a refusing file: do not again
    unsigned long long writes_ = 0;  // flushes that wrote to the file
};

/// One session's claim on a store: two copies of the game running on one store would each write their own
/// board into it, and the next start would restore a mix of both. The store class takes no such claim (tests
/// and tools open one file twice in one process, and SQLite's own locks last one transaction, not a session);
/// the programs that play on a store for a whole run take one first.
///
/// The claim is an exclusive flock on "<store path>-lock" (named like SQLite's own companions of the file, but
/// never moved aside with them), not on the store file itself, which a recovery may move aside and replace.
/// The system drops it when the process ends however it ends, a kill included, and the descriptor is closed
/// on exec, so a program the game starts (a browser) never holds it.
///
/// A WebAssembly build cannot take the claim: emscripten's flock answers success without locking anything
/// (node's file system, which NODERAWFS passes files to, has no locks), so the lock is not asked for there
/// and take() says Unsupported. Two copies of the node build on one store are not told apart: whichever
/// saves last overwrites what the other saved.
class StoreSessionLock {
public:
    enum class Result {
        Taken,        ///< this process holds the store until the lock is destroyed
        Held,         ///< another process holds it
        Unusable,     ///< no lock file can be made there (the store itself will not be writable either)
        Unsupported,  ///< this build cannot lock a file: nothing was claimed, and nothing stops another copy
    };
    StoreSessionLock() = default;
    ~StoreSessionLock();
    StoreSessionLock(const StoreSessionLock&) = delete;
    StoreSessionLock& operator=(const StoreSessionLock&) = delete;

    /// Claims the store at `storePath`, making its folder if needed, without waiting. On anything but Taken,
    /// `why` says what stands in the way.
    Result take(const std::string& storePath, std::string& why);

private:
    int fd_ = -1;
};

}  // namespace engine
