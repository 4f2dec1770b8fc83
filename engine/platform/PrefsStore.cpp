// PrefsStore: load with validation, atomic durable writes.
#include "platform/PrefsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/Log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

std::string ParentDir(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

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

bool FsyncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Reads the whole file; sets `missing` when it does not exist (a first start, not damage).
bool ReadFile(const std::string& path, std::string& out, bool& missing, std::string& why) {
    missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            missing = true;
        } else {
            why = fmt::format("cannot be opened: {}", std::strerror(errno));
        }
        return false;
    }
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = fmt::format("cannot be read: {}", std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

PrefsStore::PrefsStore(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) Load();
}

std::string PrefsStore::DefaultPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && *data) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/magnethop/prefs.json";
}

int32_t PrefsStore::GetInt(const std::string& key, int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool PrefsStore::SetInt(const std::string& key, int32_t value) {
    try {
        (void)nlohmann::json(key).dump();
    } catch (const nlohmann::json::exception&) {
        // Such a key could not be written, and would poison every later save.
        log::Error(fmt::format("Preference key '{}' is not valid UTF-8; not stored.", key));
        return false;
    }
    values_[key] = value;
    return Write();
}

bool PrefsStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

bool PrefsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) == 0) return true;
    return Write();
}

bool PrefsStore::DeleteAll() {
    values_.clear();
    return Write();
}

void PrefsStore::Load() {
    std::string text;
    bool missing = false;
    std::string why;
    if (!ReadFile(path_, text, missing, why)) {
        if (!missing) MoveAside(why);
        return;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return MoveAside("is not valid JSON");
    if (!doc.is_object()) return MoveAside("does not hold a JSON object");
    std::map<std::string, int32_t> loaded;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const nlohmann::json& v = it.value();
        bool isInt = v.is_number_integer();
        if (isInt && v.is_number_unsigned()) {
            isInt = v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
        } else if (isInt) {
            int64_t i = v.get<int64_t>();
            isInt = i >= std::numeric_limits<int32_t>::min() &&
                    i <= std::numeric_limits<int32_t>::max();
        }
        if (!isInt)
            return MoveAside(
                fmt::format("holds '{}' = {}, not a 32-bit integer", it.key(), v.dump()));
        loaded[it.key()] = static_cast<int32_t>(v.get<int64_t>());
    }
    values_ = std::move(loaded);
}

void PrefsStore::MoveAside(const std::string& why) {
    std::string target = path_ + ".bad-" + UtcStamp();
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n)
        target = path_ + ".bad-" + UtcStamp() + "-" + std::to_string(n);
    if (::rename(path_.c_str(), target.c_str()) == 0) {
        FsyncDir(ParentDir(path_));
        movedAside_ = target;
        log::Warning(
            fmt::format("Preference file '{}' {}; moved it to '{}' and started from defaults.",
                        path_, why, target));
    } else {
        log::Warning(fmt::format(
            "Preference file '{}' {}; it could not be moved aside ({}); started from defaults.",
            path_, why, std::strerror(errno)));
    }
}

bool PrefsStore::Write() {
    if (path_.empty()) return true;
    // Hand-written output: a flat object of ints needs no general serializer, and this keeps
    // the write path free of anything that could throw half-way.
    std::string text = "{";
    bool first = true;
    for (const auto& [key, value] : values_) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += nlohmann::json(key).dump();
        text += ": ";
        text += std::to_string(value);
    }
    text += first ? "}\n" : "\n}\n";

    const std::string tmp = path_ + ".tmp";
    const std::string dir = ParentDir(path_);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    const char* step = "open";
    bool ok = fd >= 0;
    if (ok && !(ok = WriteAll(fd, text.data(), text.size()))) step = "write";
    if (ok && !(ok = ::fsync(fd) == 0)) step = "fsync";
    int err = errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        step = "close";
        err = errno;
    }
    if (ok && !(ok = ::rename(tmp.c_str(), path_.c_str()) == 0)) {
        step = "rename";
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        log::Error(fmt::format("Could not save preferences to '{}' ({} failed: {}).", path_, step,
                               std::strerror(err)));
        return false;
    }
    // The rename is only durable once the directory entry is on disk.
    if (!FsyncDir(dir)) {
        log::Error(
            fmt::format("Could not sync the folder of '{}' ({}).", path_, std::strerror(errno)));
        return false;
    }
    ++writeCount_;
    return true;
}

}  // namespace eng
