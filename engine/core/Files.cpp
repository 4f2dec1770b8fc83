// Safe reads (regular files only, capped, non-blocking, no final link) and atomic writes.
#include "core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace eng::files {

namespace {

namespace fs = std::filesystem;

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

void Set(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// write may accept only part of the data, so the loop advances past what was taken: of 10 bytes
// with 4 accepted, it goes on at data + 4 with 6 left. A call interrupted by a signal is repeated.
// Empty data succeeds without any write. On false, errno still holds the cause, which
// WriteFileAtomic reads.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The name stays in the target's folder, which the later rename relies on. Process id 42, tick
// count 5 and counter 3 give "<path>.tmp-42-503", since (5 << 8) ^ 3 is hexadecimal 503. The
// counter separates calls made within one tick; a name that exists all the same is caught by
// O_EXCL. RemoveStaleTemporaries matches the ".tmp-" part, so the two must change together.
std::string TemporaryName(const std::string& path) {
    static std::atomic<uint64_t> counter{0};
    const uint64_t ticks = static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    return fmt::format("{}.tmp-{}-{:x}", path, static_cast<long>(::getpid()),
                       (ticks << 8) ^ counter.fetch_add(1));
}

}  // namespace

std::string ParentDir(const std::string& path) {
    // "saves/a.json" gives "saves". A bare "a.json" has an empty parent, which could not be opened
    // as a folder, hence ".".
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

ReadStatus ReadFile(const std::string& path, size_t cap, std::string& out, std::string* error) {
    out.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        // Kept at once, because building the message may change errno.
        const int err = errno;
        // ENOTDIR means that a part of the path that should be a folder is something else, so the
        // file cannot exist either.
        if (err == ENOENT || err == ENOTDIR) {
            Set(error, fmt::format("cannot read '{}': no such file", path));
            return ReadStatus::Missing;
        }
        if (err == ELOOP) {
            Set(error, fmt::format("cannot read '{}': it is a symbolic link, and links are not "
                                   "followed",
                                   path));
        } else {
            Set(error, fmt::format("cannot read '{}': {}", path, std::strerror(err)));
        }
        return ReadStatus::Refused;
    }
    // Closes the descriptor on every return below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        Set(error, fmt::format("cannot read '{}': {}", path, std::strerror(errno)));
        return ReadStatus::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        Set(error, fmt::format("cannot read '{}': it is {}, not a regular file", path,
                               KindOf(st.st_mode)));
        return ReadStatus::Refused;
    }
    auto tooLarge = [&] {
        Set(error, fmt::format("cannot read '{}': it is larger than {} bytes, the limit for "
                               "its kind",
                               path, cap));
        return ReadStatus::Refused;
    };
    // Refuses by the reported size before reserving memory; a file of exactly cap bytes passes.
    // The negative test comes first because the cast would turn such a size into a huge one.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > cap) return tooLarge();
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    // Reads until end of file and does not rely on the reported size. With a cap of 100 and 90
    // bytes held, a chunk of 20 is refused, and out is emptied so that no partial content is left.
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            Set(error, fmt::format("cannot read '{}': {}", path, std::strerror(errno)));
            out.clear();
            return ReadStatus::Refused;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (out.size() + static_cast<size_t>(n) > cap) {
            out.clear();
            return tooLarge();
        }
        out.append(buf, static_cast<size_t>(n));
    }
    return ReadStatus::Ok;
}

bool SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error) {
    const std::string dir = ParentDir(path);
    std::error_code ec;
    // The error code is not looked at: if the folder is still absent, creating the temporary file
    // fails and reports that.
    fs::create_directories(dir, ec);
    std::string tmp;
    int fd = -1;
    // O_EXCL | O_NOFOLLOW: a name someone else made (a link planted to redirect the write, or
    // another writer's file) is never written into; a fresh name is tried instead.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = TemporaryName(path);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a taken name is worth another attempt; other errors would come back with a new name
        // too.
        if (fd < 0 && errno != EEXIST) break;
    }
    const char* step = "create the temporary file";
    bool ok = fd >= 0;
    int err = errno;
    // From here each step runs only while ok holds, so step and err describe the first failure.
    if (ok && !(ok = WriteAll(fd, data.data(), data.size()))) {
        step = "write";
        err = errno;
    }
    // Must come before the rename, or a crash could leave the target's name on data that never
    // reached the disk.
    if (ok && !(ok = ::fsync(fd) == 0)) {
        step = "fsync";
        err = errno;
    }
    // Closes after a failed step too, but the trailing ok test keeps the earlier error from being
    // overwritten.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        step = "close";
        err = errno;
    }
    if (ok && !(ok = ::rename(tmp.c_str(), path.c_str()) == 0)) {
        step = "rename";
        err = errno;
    }
    if (!ok) {
        // fd is closed by now and serves only as a sign that this call created the temporary file.
        if (fd >= 0) ::unlink(tmp.c_str());
        Set(error, fmt::format("cannot write '{}' ({} failed: {})", path, step, std::strerror(err)));
        return false;
    }
    // The rename is only durable once the folder's entry is on disk.
    if (!SyncDirectory(dir)) {
        // At this point the target already has the new content; false means only that its
        // durability is not assured.
        Set(error, fmt::format("cannot sync the folder of '{}': {}", path, std::strerror(errno)));
        return false;
    }
    return true;
}

int OpenForAppend(const std::string& path, std::string* error) {
    std::error_code ec;
    fs::create_directories(ParentDir(path), ec);
    // O_NONBLOCK makes opening a FIFO without a reader fail instead of waiting for one.
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0644);
    if (fd < 0) {
        Set(error, errno == ELOOP
                       ? fmt::format("'{}' is a symbolic link; links are not followed", path)
                       : fmt::format("cannot open '{}': {}", path, std::strerror(errno)));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Set(error, fmt::format("'{}' is {}, not a regular file", path, KindOf(st.st_mode)));
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and must close it.
    return fd;
}

int RemoveStaleTemporaries(const std::string& path) {
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    int removed = 0;
    // A folder that cannot be opened sets ec, so the loop is skipped and the result is 0.
    for (auto it = fs::directory_iterator(ParentDir(path), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // rfind from position 0 matches only at the start: for "a.json", "a.json.tmp-42-503"
        // qualifies, while "a.json" itself and "b.json.tmp-42-503" do not.
        if (name.rfind(prefix, 0) != 0 || !it->is_regular_file(ec)) continue;
        if (fs::remove(it->path(), ec)) ++removed;
    }
    return removed;
}

}  // namespace eng::files
