// PrefsStore: load with validation, one writer per file, atomic durable writes.
#include "platform/PrefsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/Files.h"
#include "core/JsonText.h"
#include "core/Log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// Keeps a sorted map of integers in step with a JSON file. Construction takes the lock, then
// loads, checks and clamps the values; trouble with the lock or the read can switch the store to
// memory only. A change goes into the map first, then Write() renders the whole map and either
// saves it on the spot or leaves it to the writer thread. Both threads share the queued text, the
// serials and the failure message under mutex_, while the map stays with the calling thread.
// Destruction flushes, stops the writer and only then gives up the lock.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF): what a JSON writer
// accepts. Checked by hand, so that a save allocates nothing.
bool ValidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = p[i];
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3f);
        }
        static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The decoded value is compared with the least one its length may carry. The bytes C0 AF
        // decode to 0x2F, below 0x80, so this overlong form fails; ED A0 80 gives 0xD800, a
        // surrogate, and fails too; C3 A9 gives 0xE9 and passes.
        if (cp < kLeast[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

bool WritableKey(const std::string& key) {
    if (ValidUtf8(key)) return true;
    // Such a key could not be written, and would poison every later save.
    log::Error(fmt::format("Preference key '{}' is not valid UTF-8; not stored.", key));
    return false;
}

}  // namespace

PrefsStore::PrefsStore(std::string path, std::vector<PrefsKey> keys)
    : path_(std::move(path)), keys_(std::move(keys)) {
    if (path_.empty()) return;
    // The lock comes first: whoever holds it may clean up and write, everyone else only reads.
    if (Lock()) files::RemoveStaleTemporaries(path_);
    Load();
}

PrefsStore::~PrefsStore() {
    if (writer_) {
        // Destroying a joinable std::thread ends the program, and a forked child has no thread to
        // join, so there the handle is let go instead.
        if (::getpid() == writerPid_) {
            Flush();
            StopWriter();
        } else {
            // A forked copy of the process has the thread's handle but not the thread.
            (void)writer_.release();
        }
    }
    if (lockFd_ >= 0) ::close(lockFd_);  // closing releases the lock
}

void PrefsStore::WriteInBackground() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads in this build: writes stay where they are made.
#else
    if (background_ || path_.empty() || memoryOnly_) return;
    background_ = true;
    writerPid_ = ::getpid();
    queued_.reserve(256);
    writing_.reserve(256);
    writer_ = std::make_unique<std::thread>(&PrefsStore::WriterLoop, this);
#endif
}

void PrefsStore::WriterLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t taken = 0;
    for (;;) {
        // The serials, not the wake-up itself, say whether there is work, so a spurious wake or a
        // notification sent during a write does no harm. A stop request with text still queued
        // passes this wait but not the return below, so that text is written first.
        wake_.wait(lock, [&] { return stop_ || queuedSerial_ != taken; });
        if (queuedSerial_ == taken) return;  // stopping, and everything is written
        // Swapping hands over the text without a copy and gives the old buffer back for the next
        // Render(). If changes 5, 6 and 7 were queued while 4 was being written, queued_ holds the
        // state of 7, taken jumps from 4 to 7 and one write covers all three.
        std::swap(queued_, writing_);
        taken = queuedSerial_;
        // The disk write runs without the mutex, so a change made meanwhile need not wait for the
        // disk; writing_ belongs to this thread until the next swap.
        lock.unlock();
        std::string error;
        const bool ok = files::WriteFileAtomic(path_, writing_, &error);
        lock.lock();
        // Advances after a failed write too, otherwise Flush() would wait for a serial that never
        // comes; lastWriteFailed_ carries the outcome. A failed text is not retried, but the next
        // change writes the whole map again.
        writtenSerial_ = taken;
        lastWriteFailed_ = !ok;
        if (ok) {
            ++writeCount_;
        } else {
            failure_ = error;
            failed_.store(true);
        }
        written_.notify_all();
    }
}

void PrefsStore::StopWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the writer cannot check its condition, miss the change and then
        // go to sleep without a notification.
        stop_ = true;
    }
    wake_.notify_one();
    writer_->join();
    writer_.reset();
}

bool PrefsStore::Flush() {
    if (!background_ || ::getpid() != writerPid_) return true;
    bool ok;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        written_.wait(lock, [&] { return writtenSerial_ == queuedSerial_; });
        ok = !lastWriteFailed_;
    }
    ReportBackgroundErrors();
    return ok;
}

void PrefsStore::ReportBackgroundErrors() {
    // The flag spares the usual call the mutex. Relaxed order is enough, since the message itself
    // is read under the mutex and a failure missed now is seen on a later call.
    if (!failed_.load(std::memory_order_relaxed)) return;
    std::string error;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        error.swap(failure_);
        failed_.store(false);
    }
    if (!error.empty()) log::Error(fmt::format("Could not save preferences: {}.", error));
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
    // All keys are checked before the first one is stored, so one bad key leaves both the map and
    // the file as they were.
    for (const auto& [key, value] : values)
        if (!WritableKey(key)) return false;
    for (const auto& [key, value] : values) values_[key] = value;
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

bool PrefsStore::ReplaceAll(const std::map<std::string, int32_t>& values) {
    if (values == values_) return true;
    for (const auto& [key, value] : values)
        if (!WritableKey(key)) return false;
    values_ = values;
    return Write();
}

bool PrefsStore::Lock() {
    // Saves put a new file in place of the old one by rename, so a lock on the preference file
    // itself would stay with the replaced file; this separate file stays put.
    const std::string lockPath = path_ + ".lock";
    std::error_code ec;
    fs::create_directories(files::ParentDir(path_), ec);
    // A lock only works as a plain file both copies open: anything else there (a folder, a
    // link, a FIFO) could not keep a second copy out, so this one must not write either.
    auto notALock = [&](const char* what) {
        RunInMemory(
            fmt::format("Preference lock '{}' is {}, not a file that can be locked; this "
                        "copy keeps its progress in memory only.",
                        lockPath, what));
        return false;
    };
    auto kindOf = [](mode_t mode) {
        return S_ISDIR(mode)    ? "a folder"
               : S_ISLNK(mode)  ? "a symbolic link"
               : S_ISFIFO(mode) ? "a FIFO"
               : S_ISSOCK(mode) ? "a socket"
                                : "a device";
    };
    struct stat before {};
    if (::lstat(lockPath.c_str(), &before) == 0 && !S_ISREG(before.st_mode))
        return notALock(kindOf(before.st_mode));
    // O_NOFOLLOW makes a link put there since the look fail with ELOOP, O_NONBLOCK keeps the open
    // from hanging on a special file, and O_CLOEXEC keeps a program started with exec from
    // inheriting the descriptor and with it the lock.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (lockFd_ < 0) {
        const int err = errno;
        // Made into something else between the look and the open.
        if (err == ELOOP) return notALock("a symbolic link");
        if (err == EISDIR) return notALock("a folder");
        // No lock can be had where nothing can be written either; a write will say so.
        return false;
    }
    struct stat opened {};
    if (::fstat(lockFd_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(lockFd_);
        lockFd_ = -1;
        return notALock(kindOf(opened.st_mode));
    }
    // LOCK_NB returns at once instead of waiting for the other copy to quit. The lock lasts as
    // long as the descriptor stays open, which is why success keeps lockFd_ until the destructor.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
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
    // The first reason stays: a problem found in Lock() is not replaced by a later one from
    // Load().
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
    std::map<std::string, int32_t> loaded;
    std::map<std::string, int> repeated;
    // On failure values_ is still empty, so the store starts with no keys and GetInt() falls back
    // to its defaults.
    if (!Parse(text, loaded, why, repeated)) return MoveAside(why);
    values_ = std::move(loaded);
    Review(repeated);
}

namespace {
// Edits (insertions, deletions, substitutions) from a to b, for "did you mean".
size_t Distance(const std::string& a, const std::string& b) {
    // One row of the edit table is enough: before each inner step row[j] still belongs to the
    // previous letter of a, row[j - 1] to the current one, and diag keeps the overwritten value up
    // and to the left. From "levl" to "level" the result is 1, one insertion; two swapped
    // neighbours cost 2.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] != b[j - 1])});
            diag = up;
        }
    }
    return row[b.size()];
}
}  // namespace

void PrefsStore::Review(const std::map<std::string, int>& repeated) {
    for (const auto& [key, times] : repeated)
        log::Warning(
            fmt::format("Preference file '{}' holds '{}' {} times; the last one holds ({}).", path_,
                        key, times, values_[key]));
    if (keys_.empty()) return;
    for (auto& entry : values_) {
        const std::string& key = entry.first;
        int32_t& value = entry.second;
        auto known = std::find_if(keys_.begin(), keys_.end(),
                                  [&](const PrefsKey& k) { return k.name == key; });
        if (known == keys_.end()) {
            // Perhaps a damaged name of a key the game knows: a person can still mend it.
            std::string near;
            // A name is offered only within two edits and when the file does not hold it already;
            // if several fit, the last in keys_ wins.
            for (const PrefsKey& k : keys_)
                if (Distance(key, k.name) <= 2 && !values_.count(k.name)) near = k.name;
            log::Warning(fmt::format(
                "Preference file '{}' holds an unknown key '{}' = {}{}; kept in "
                "the file, not used.",
                path_, key, value, near.empty() ? "" : fmt::format(" (did you mean '{}'?)", near)));
            continue;
        }
        if (value >= known->min && value <= known->max) continue;
        // With a range of 1 to 50, a stored 70 becomes 50 and a stored 0 becomes 1. Only the map
        // changes here; the file keeps the old number until the next save.
        const int32_t clamped = std::clamp(value, known->min, known->max);
        log::Warning(fmt::format("Preference file '{}' holds '{}' = {}, {} {}; clamped to {}.",
                                 path_, key, value, value < known->min ? "below" : "above",
                                 value < known->min ? known->min : known->max, clamped));
        value = clamped;
    }
}

bool PrefsStore::Parse(const std::string& text, std::map<std::string, int32_t>& out,
                       std::string& why) {
    std::map<std::string, int> repeated;
    return Parse(text, out, why, repeated);
}

bool PrefsStore::Parse(const std::string& text, std::map<std::string, int32_t>& out,
                       std::string& why, std::map<std::string, int>& repeated) {
    // The library keeps the last of a repeated key silently: the keys are counted as read.
    std::map<std::string, int> seen;
    nlohmann::json::parser_callback_t count =
        [&seen](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            if (event == nlohmann::json::parse_event_t::key && depth == 1 && parsed.is_string())
                ++seen[parsed.get_ref<const std::string&>()];
            return true;
        };
    nlohmann::json doc = nlohmann::json::parse(text, count, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        why = "is not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        why = "does not hold a JSON object";
        return false;
    }
    std::map<std::string, int32_t> loaded;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const nlohmann::json& v = it.value();
        bool isInt = v.is_number_integer();
        // Non-negative numbers are unsigned in the library and are compared as such: 3000000000
        // exceeds 2147483647 and is refused. Read as int64_t, 18446744073709551615 would turn into
        // -1 and slip through.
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
    // Both outputs change only after every entry has passed, so a failed parse leaves the caller's
    // maps untouched.
    out = std::move(loaded);
    repeated.clear();
    for (const auto& [key, times] : seen)
        if (times > 1) repeated[key] = times;
    return true;
}

void PrefsStore::MoveAside(const std::string& why) {
    if (memoryOnly_) {
        // The copy that holds the file decides what happens to it.
        log::Warning(fmt::format("Preference file '{}' {}; started from defaults.", path_, why));
        return;
    }
    std::string target = path_ + ".bad-" + UtcStamp();
    std::error_code ec;
    // rename() would silently replace an existing file, so a free name is looked for first.
    // symlink_status does not follow links, so even a dangling link counts as taken.
    for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n)
        target = path_ + ".bad-" + UtcStamp() + "-" + std::to_string(n);
    if (::rename(path_.c_str(), target.c_str()) == 0) {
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

void PrefsStore::Render(std::string& text) const {
    // Hand-written output: a flat object of ints needs no general serializer, and this keeps
    // the write path free of anything that could throw half-way, or allocate once warm.
    text.clear();
    text += "{";
    bool first = true;
    for (const auto& [key, value] : values_) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        AppendJsonString(text, key);
        text += ": ";
        // The longest value, -2147483648, takes 11 characters. to_chars adds no terminating zero,
        // so r.ptr marks the end.
        char digits[16];
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        text.append(digits, r.ptr);
    }
    text += first ? "}\n" : "\n}\n";
}

bool PrefsStore::Write() {
    if (path_.empty() || memoryOnly_) return true;
    if (background_ && ::getpid() == writerPid_) {
        ReportBackgroundErrors();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Render() runs under the mutex because the writer swaps queued_ under it. A text
            // still waiting is overwritten, which loses nothing, as each text holds the whole map.
            Render(queued_);
            ++queuedSerial_;
        }
        wake_.notify_one();
        // True means queued, not saved; a later failure shows up through ReportBackgroundErrors()
        // or Flush().
        return true;
    }
    std::string text;
    Render(text);
    std::string error;
    if (!files::WriteFileAtomic(path_, text, &error)) {
        log::Error(fmt::format("Could not save preferences: {}.", error));
        return false;
    }
    ++writeCount_;
    return true;
}

}  // namespace eng
