// PrefsStore: load with validation, one writer per file, atomic durable writes.
#include "platform/PrefsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/Files.h"
#include "core/Log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// Keeps a map of integers in memory and mirrors it to a JSON file. The constructor takes the lock
// before it loads, because losing the lock sets memoryOnly_, and that flag decides whether a
// damaged file may be moved and whether Write touches the disk. Each setter changes values_ first
// and then has Write save the whole map. Keys are checked before they enter the map, since one bad
// key would make every later save fail.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Does a trial dump, because nlohmann's serializer throws on invalid UTF-8. Write dumps keys the
// same way without a try block and relies on this check.
bool WritableKey(const std::string& key) {
    try {
        (void)nlohmann::json(key).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        // Such a key could not be written, and would poison every later save.
        log::Error(fmt::format("Preference key '{}' is not valid UTF-8; not stored.", key));
        return false;
    }
}

}  // namespace

PrefsStore::PrefsStore(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    // The lock comes first: whoever holds it may clean up and write, everyone else only reads.
    if (Lock()) files::RemoveStaleTemporaries(path_);
    Load();
}

PrefsStore::~PrefsStore() {
    // The descriptor stays open for the store's whole life, since the lock lasts only as long as
    // it does.
    if (lockFd_ >= 0) ::close(lockFd_);  // closing releases the lock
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
    if (!WritableKey(key)) return false;
    values_[key] = value;
    return Write();
}

bool PrefsStore::SetInts(std::initializer_list<std::pair<std::string, int32_t>> values) {
    // All keys are checked before the first is stored, so one bad key leaves the map and the file
    // unchanged.
    for (const auto& [key, value] : values)
        if (!WritableKey(key)) return false;
    for (const auto& [key, value] : values) values_[key] = value;
    return Write();
}

bool PrefsStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

bool PrefsStore::DeleteKey(const std::string& key) {
    // An absent key counts as success and costs no write.
    if (values_.erase(key) == 0) return true;
    return Write();
}

bool PrefsStore::DeleteAll() {
    values_.clear();
    return Write();
}

// Returns true only when this process holds the lock. The lock is on a separate file because each
// save renames a new file over the preferences, and a lock on the replaced file would no longer
// guard the path.
bool PrefsStore::Lock() {
    const std::string lockPath = path_ + ".lock";
    std::error_code ec;
    fs::create_directories(files::ParentDir(path_), ec);
    // O_NOFOLLOW refuses a symbolic link in the lock's place, O_NONBLOCK keeps open from waiting
    // on something like a pipe, and O_CLOEXEC stops a program started from here from inheriting
    // the descriptor and keeping the lock alive.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (lockFd_ < 0) {
        // No lock can be had where nothing can be written either; a write will say so.
        return false;
    }
    // LOCK_NB makes a second copy fail at once with EWOULDBLOCK instead of hanging at start-up
    // until the first one exits.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
    // Saved now because close may change errno.
    const int err = errno;
    ::close(lockFd_);
    lockFd_ = -1;
    if (err == EWOULDBLOCK) {
        RunInMemory(fmt::format(
            "Another copy of the game is using the preference file '{}'; this copy keeps its "
            "progress in memory only.",
            path_));
    } else {
        RunInMemory(fmt::format("Preference file '{}' cannot be locked ({}); progress is kept in "
                                "memory only.",
                                path_, std::strerror(err)));
    }
    return false;
}

void PrefsStore::RunInMemory(const std::string& why) {
    // The first reason is kept and logged; later ones are ignored, so a copy that lost the lock
    // keeps reporting that.
    if (memoryOnly_) return;
    memoryOnly_ = true;
    memoryOnlyReason_ = why;
    log::Warning(why);
}

void PrefsStore::Load() {
    std::string text;
    std::string why;
    switch (files::ReadFile(path_, files::kPrefsCap, text, &why)) {
        case files::ReadStatus::Ok:
            break;
        case files::ReadStatus::Missing:
            return;  // a first start, not damage
        case files::ReadStatus::Refused:
            // Not ours to move or overwrite: it may be a permission slip or a file in use.
            RunInMemory(fmt::format("Preference file {}; left it alone and keeping progress in "
                                    "memory only.",
                                    why));
            return;
    }
    // Parsed into a local map, so values_ is replaced only by a file that passed in full.
    std::map<std::string, int32_t> loaded;
    if (!Parse(text, loaded, why)) return MoveAside(why);
    values_ = std::move(loaded);
}

bool PrefsStore::Parse(const std::string& text, std::map<std::string, int32_t>& out,
                       std::string& why) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        why = "is not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        why = "does not hold a JSON object";
        return false;
    }
    // One bad entry rejects the whole file, and out is assigned only after the last entry has
    // passed.
    std::map<std::string, int32_t> loaded;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const nlohmann::json& v = it.value();
        bool isInt = v.is_number_integer();
        // The parser stores non-negative integers as unsigned, so they are compared as uint64_t:
        // 2147483647 passes and 2147483648 fails. Reading the latter part of that range as signed
        // could wrap to a negative number. Negative values take the other branch, down to
        // -2147483648. A number written as 3.0 is a float and is refused.
        if (isInt && v.is_number_unsigned()) {
            isInt = v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
        } else if (isInt) {
            int64_t i = v.get<int64_t>();
            isInt = i >= std::numeric_limits<int32_t>::min() &&
                    i <= std::numeric_limits<int32_t>::max();
        }
        if (!isInt) {
            // Nested values are not printed: their text could be as deep as the file.
            why = fmt::format("holds '{}' = {}, not a 32-bit integer", it.key(),
                              v.is_structured() ? (v.is_array() ? "an array" : "an object")
                                                : v.dump());
            return false;
        }
        loaded[it.key()] = static_cast<int32_t>(v.get<int64_t>());
    }
    out = std::move(loaded);
    return true;
}

void PrefsStore::MoveAside(const std::string& why) {
    if (memoryOnly_) {
        // The copy that holds the file decides what happens to it.
        log::Warning(fmt::format("Preference file '{}' {}; started from defaults.", path_, why));
        return;
    }
    // rename replaces an existing target, so a taken name gets -1, then -2 and so on, to preserve
    // earlier damaged files. symlink_status also counts a dangling link as taken.
    std::string target = path_ + ".bad-" + UtcStamp();
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n)
        target = path_ + ".bad-" + UtcStamp() + "-" + std::to_string(n);
    if (::rename(path_.c_str(), target.c_str()) == 0) {
        // Makes the rename itself durable, as it is a change to the directory.
        files::SyncDirectory(files::ParentDir(path_));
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

// Rewrites the whole file from values_. Without a file to write it reports success and leaves
// writeCount_ alone, so callers can't tell from the result that nothing reached the disk.
bool PrefsStore::Write() {
    if (path_.empty() || memoryOnly_) return true;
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
    // An empty map gives "{}" and a newline; otherwise the closing brace goes on its own line
    // after the last entry.
    text += first ? "}\n" : "\n}\n";

    std::string error;
    if (!files::WriteFileAtomic(path_, text, &error)) {
        log::Error(fmt::format("Could not save preferences: {}.", error));
        return false;
    }
    ++writeCount_;
    return true;
}

}  // namespace eng
