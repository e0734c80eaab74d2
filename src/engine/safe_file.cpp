#include "engine/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace engine {

namespace {

FileWriteProbe& probe() {
    static FileWriteProbe p;
    return p;
}

std::string reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

/// Every byte of `text` to `fd`, in slices (the probe sees each): a short write is not taken as done.
bool writeAll(int fd, const std::string& path, const std::string& text, std::string& why) {
    constexpr size_t kSlice = 64 * 1024;
    size_t done = 0;
    while (done < text.size()) {
        const size_t n = std::min(kSlice, text.size() - done);
        const ssize_t w = ::write(fd, text.data() + done, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = ENOSPC;
            why = reason("cannot write", path);
            return false;
        }
        done += size_t(w);
        if (probe()) probe()(path, done, text.size());
    }
    return true;
}

}  // namespace

bool syncFolder(const std::string& folderPath, std::string& why) {
    const fs::path folder = folderPath.empty() ? fs::path(".") : fs::path(folderPath);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = reason("cannot open folder", folder.string());
        return false;
    }
    // Some file systems cannot sync a folder (EINVAL): the rename is then as durable as they make it.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    if (!ok) why = reason("cannot sync folder", folder.string());
    ::close(fd);
    return ok;
}

namespace {

bool syncFolderOf(const std::string& path, std::string& why) { return syncFolder(fs::path(path).parent_path().string(), why); }

}  // namespace

void setFileWriteProbe(FileWriteProbe p) { probe() = std::move(p); }

bool writeFileAtomically(const std::string& path, const std::string& text, std::string& why) {
    static std::atomic<unsigned> counter{0};
    // Unique to this writer: two runs writing one shared file never write into each other's temporary.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = reason("cannot make", tmp);
        return false;
    }
    bool ok = writeAll(fd, tmp, text, why);
    if (ok && ::fsync(fd) != 0) {
        why = reason("cannot sync", tmp);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        why = reason("cannot close", tmp);
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        why = reason("cannot rename over", path);
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    return syncFolderOf(path, why);
}

bool appendToFileChecked(const std::string& path, const std::string& text, size_t& goodSize, bool sync,
                         std::string& why) {
    const bool fresh = goodSize == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (fresh ? O_CREAT : 0), 0644);
    if (fd < 0) {
        why = reason("cannot open", path);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) why = reason("cannot read the size of", path);
    if (ok && size_t(st.st_size) < goodSize) {
        why = path + " is shorter than what was written to it: another writer changed it";
        ::close(fd);
        return false;
    }
    // What a cut-short append left after the last good line goes first.
    if (ok && size_t(st.st_size) != goodSize && ::ftruncate(fd, off_t(goodSize)) != 0) {
        why = reason("cannot cut back", path);
        ok = false;
    }
    if (ok && ::lseek(fd, off_t(goodSize), SEEK_SET) < 0) {
        why = reason("cannot seek in", path);
        ok = false;
    }
    ok = ok && writeAll(fd, path, text, why);
    if (ok && sync && ::fsync(fd) != 0) {
        why = reason("cannot sync", path);
        ok = false;
    }
    if (!ok) {
        // Back to the good lines (a full disk still lets a file shrink); the text is written again next time.
        (void)::ftruncate(fd, off_t(goodSize));
    }
    ::close(fd);
    if (!ok) return false;
    goodSize += text.size();
    // A new file's name must outlive a power cut as well as its bytes.
    return !(fresh && sync) || syncFolderOf(path, why);
}

bool readWholeFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text.clear();
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}

FolderLock::FolderLock(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string lockPath = (fs::path(folder) / ".dicefuse-lock").string();
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
