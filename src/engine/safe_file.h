#pragma once
// Writing the files that live beside the store (the game records, a mode's best copy, the statistics
// summary, the social network's data) as carefully as SQLite writes the store itself.
//
// A whole file is never written in place: the text goes to a temporary file of a name no other writer
// uses (the target's name, the process id and a counter), every write is checked, the file is synced,
// renamed over the target and the folder synced, so a kill, a full disk or a power cut leaves either the old
// file or the new one, never an empty or a half one. An append (a game record growing with each save) keeps
// the length the file had before it and cuts the file back to it after a short write, so a record on disk
// always ends at the end of a line; what did not land is written again with the next append.
//
// Files several runs share (one folder, several stores) are read, changed and written under FolderLock, a
// flock on "<folder>/.dicefuse-lock", so two runs never both read the old file and the second write undo the
// first. In a WebAssembly build flock answers success without locking (one page has one game anyway).
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

/// Writes `text` to `path` whole, atomically and durably (see above). False with `why` set when it could
/// not: the file at `path` is then what it was before.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& why);

/// Appends `text` to the file at `path`, which is taken to hold `goodSize` bytes that are known to be
/// good: anything after them (an append that a kill or a full disk cut short) is cut off first, and a
/// short write is cut back off. On success `goodSize` grows by the text's size, and with `sync` the file is
/// synced (a game record's appends during play are not, as the store's own commits are not: a kill loses
/// nothing the system has, a power cut may lose the last saves; its end is). On failure `why` says why and
/// the file holds its first `goodSize` bytes again. A missing file is made only when `goodSize` is 0: one
/// that went away under a record (let go by another run of the folder) is not made again half.
bool appendToFileChecked(const std::string& path, const std::string& text, size_t& goodSize, bool sync,
                         std::string& why);

/// Syncs a folder, so the names made or renamed in it outlive a power cut.
bool syncFolder(const std::string& folder, std::string& why);

/// The whole file, or false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& text);

/// A hold of a folder's lock for read-change-write of the files the runs of that folder share. Waits for
/// the lock; a folder where no lock file can be made is not locked (`held()` false): its files cannot be
/// written either, and each writer reports its own failure.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

/// A seam for the kill test: called after each slice that writeFileAtomically and appendToFileChecked write,
/// with the file written (a whole file's temporary) and how many of its bytes are out. Null in every real run.
using FileWriteProbe = std::function<void(const std::string& path, size_t written, size_t total)>;
void setFileWriteProbe(FileWriteProbe probe);

}  // namespace engine
