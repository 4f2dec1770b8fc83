// AnalyticsLog: one write() per line on an O_APPEND file, so lines never tear into each other.
#include "sdk/AnalyticsLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <algorithm>

#include "core/Files.h"
#include "core/JsonText.h"
#include "core/Log.h"

namespace eng::sdk {

namespace {

// Set in a process forked from one with writer threads: those threads are not in it.
std::atomic<bool> gForked{false};

// Room for the lines queued between two of the writer's turns.
[[maybe_unused]] constexpr size_t kQueueRoom = 16 * 1024;

// Events made up front, their text's room reserved: the first ones recorded reuse them.
constexpr size_t kSpareEvents = 32;

void UtcNow(std::string& out) {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    FormatUtcMillis(ms.count(), out);
}

// Only the value is escaped; name goes in raw, so it must need no escaping. The quotes around the
// value are left to AppendJsonString.
void Field(std::string& line, const char* name, const std::string& value, bool first = false) {
    if (!first) line += ',';
    line += '"';
    line += name;
    line += "\":";
    AppendJsonString(line, value);
}

}  // namespace

// Rounding down to the day keeps the time of day non-negative: -1 gives day 1969-12-31 and
// 86399999 ms into it, so the text is "1969-12-31T23:59:59.999Z".
void FormatUtcMillis(int64_t millis, std::string& out) {
    using namespace std::chrono;
    // Whole days and the milliseconds into the day, both counted down for times before 1970.
    const sys_time<milliseconds> at{milliseconds(millis)};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    int64_t inDay = (at - day).count();
    const int ms = static_cast<int>(inDay % 1000);
    inDay /= 1000;
    const int sec = static_cast<int>(inDay % 60), min = static_cast<int>(inDay / 60 % 60),
              hour = static_cast<int>(inDay / 3600);
    // The year may take 12 characters and the rest takes 20, so 40 is enough. Nothing is
    // terminated; the length comes from p.
    char buf[40];
    char* p = std::to_chars(buf, buf + 12, static_cast<int>(date.year())).ptr;
    auto two = [&p](int v, char after) {
        *p++ = static_cast<char>('0' + v / 10);
        *p++ = static_cast<char>('0' + v % 10);
        *p++ = after;
    };
    *p++ = '-';
    two(static_cast<int>(static_cast<unsigned>(date.month())), '-');
    two(static_cast<int>(static_cast<unsigned>(date.day())), 'T');
    two(hour, ':');
    two(min, ':');
    two(sec, '.');
    *p++ = static_cast<char>('0' + ms / 100);
    *p++ = static_cast<char>('0' + ms / 10 % 10);
    *p++ = static_cast<char>('0' + ms % 10);
    *p++ = 'Z';
    out.assign(buf, static_cast<size_t>(p - buf));
}

// Record puts this name into the JSON unescaped, so names must stay free of quotes and
// backslashes. "?" covers values outside the enum.
const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "?";
}

// At least 2 events are kept so that trimming to kept_ / 2 still leaves one. Both vectors get
// their full room here, which keeps later appends from moving the stored events.
AnalyticsLog::AnalyticsLog(std::string path, size_t keptEvents)
    : path_(std::move(path)), kept_(std::max<size_t>(2, keptEvents)) {
    events_.reserve(kept_);
    spare_.reserve(kept_);
    for (size_t i = 0; i < std::min(kept_, kSpareEvents); ++i) {
        AnalyticsEvent& e = spare_.emplace_back();
        e.timestamp.reserve(32);
        e.kind.reserve(16);
        e.line.reserve(256);
    }
}

// A variable that is set but empty counts as unset. Without HOME too, the path starts at
// "./.local/state".
std::string AnalyticsLog::DefaultPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state && *state) {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/state";
    }
    return base + "/magnethop/analytics.jsonl";
}

// The slot still holds an older event's text; callers overwrite every field they use, and Record
// does so for the timestamp and line.
AnalyticsEvent AnalyticsLog::TakeSlot() {
    if (spare_.empty()) return AnalyticsEvent{};
    AnalyticsEvent e = std::move(spare_.back());
    spare_.pop_back();
    return e;
}

const AnalyticsEvent& AnalyticsLog::Append(const AnalyticsEvent& event) {
    AnalyticsEvent e = TakeSlot();
    // assign copies into the slot's existing buffers; replacing the strings would throw their
    // reserved room away. The caller's timestamp and line are not taken over, since Record makes
    // both.
    e.kind.assign(event.kind);
    e.status = event.status;
    e.progression01.assign(event.progression01);
    e.progression02.assign(event.progression02);
    e.progression03.assign(event.progression03);
    e.appVersion.assign(event.appVersion);
    return Record(std::move(e));
}

const AnalyticsEvent& AnalyticsLog::AppendProgression(ProgressionStatus status,
                                                      const std::string& progression01,
                                                      const std::string& progression02,
                                                      const std::string& progression03,
                                                      const std::string& appVersion) {
    AnalyticsEvent e = TakeSlot();
    e.kind.assign("progression");
    e.status = status;
    e.progression01.assign(progression01);
    e.progression02.assign(progression02);
    e.progression03.assign(progression03);
    e.appVersion.assign(appVersion);
    return Record(std::move(e));
}

// Takes a filled slot, completes it, hands its line to the file or the writer's queue, then stores
// it. The returned reference points into events_ and holds only until a later trim shifts the
// elements.
const AnalyticsEvent& AnalyticsLog::Record(AnalyticsEvent e) {
    UtcNow(e.timestamp);
    // One line of compact JSON, fields in this order (readers rely on nothing but the names).
    e.line.clear();
    e.line += '{';
    Field(e.line, "ts", e.timestamp, true);
    Field(e.line, "event", e.kind);
    if (e.kind == "progression") {
        e.line += ",\"status\":\"";
        e.line += ProgressionStatusName(e.status);
        e.line += '"';
        Field(e.line, "progression01", e.progression01);
        if (!e.progression02.empty()) Field(e.line, "progression02", e.progression02);
        if (!e.progression03.empty()) Field(e.line, "progression03", e.progression03);
    }
    Field(e.line, "appVersion", e.appVersion);
    e.line += '}';

    if (!path_.empty()) {
        // In a forked child background_ is still true but no thread would empty the queue, so the
        // child writes directly.
        if (background_ && !gForked.load(std::memory_order_relaxed)) {
            // Queued for the writer, which wakes on its own: no system call in the frame.
            std::string failure;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                pending_.append(e.line);
                pending_ += '\n';
                ++queued_;
                // Picks up what the writer left behind, so its failures are logged from the
                // recording thread; swapping empties failure_, so each is logged once.
                failure.swap(failure_);
            }
            if (!failure.empty()) log::Warning(failure);
        } else if (!failed_) {
            const std::string failure = WriteOut(e.line, true);
            if (!failure.empty()) log::Warning(failure);
        }
    }
    if (events_.size() >= kept_) {
        // Drop the older half at once, so trimming costs little per event; their text is
        // kept for the events to come.
        const size_t drop = events_.size() - kept_ / 2;
        for (size_t i = 0; i < drop; ++i) spare_.push_back(std::move(events_[i]));
        events_.erase(events_.begin(), events_.begin() + static_cast<long>(drop));
        droppedFromMemory_ += static_cast<int64_t>(drop);
    }
    events_.push_back(std::move(e));
    return events_.back();
}

// Returns a message to log, or an empty string. It takes no lock: while the writer runs, only that
// thread uses fd_, written_ and failed_. newline is true for a single line from Record and false
// for a queued batch, which already ends in one.
std::string AnalyticsLog::WriteOut(const std::string& lines, bool newline) {
    if (failed_) return {};
    std::string failure = Open();
    if (!failure.empty()) return failure;
    // One write of whole lines (and the last one's newline): lines never tear into each other.
    char end = '\n';
    iovec parts[2] = {{const_cast<char*>(lines.data()), lines.size()}, {&end, 1}};
    const int count = newline ? 2 : 1;
    const ssize_t size = static_cast<ssize_t>(lines.size() + (newline ? 1 : 0));
    if (::writev(fd_, parts, count) != size) {
        // This ends file output for the life of the object. Later calls return an empty string, so
        // the message comes up once.
        failed_ = true;
        return fmt::format("Analytics: cannot write '{}' ({}); events stay in memory.", path_,
                           std::strerror(errno));
    }
    written_ += size;
    return RotateIfLarge();
}

// Does nothing while a file is open; after a rotation it starts the next one.
std::string AnalyticsLog::Open() {
    if (fd_ >= 0) return {};
    std::string error;
    fd_ = files::OpenForAppend(path_, &error);
    if (fd_ < 0) {
        failed_ = true;
        return fmt::format("Analytics: {}; events stay in memory.", error);
    }
    struct stat st {};
    // Counting starts at the size found, so lines from earlier runs count towards rotation.
    written_ = ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    return {};
}

// Runs after a write, so a file can end somewhat past the limit: at 4194200 bytes, a 150-byte
// write makes 4194350, over 4194304, and the file is moved aside. Closing it first makes the next
// WriteOut open path_ anew. A failed rename does not set failed_, so writing goes on.
std::string AnalyticsLog::RotateIfLarge() {
    if (written_ < kRotateBytes) return {};
    // rename replaces "<file>.1" itself, never a file a link there points to.
    const std::string old = path_ + ".1";
    ::close(fd_);
    fd_ = -1;
    written_ = 0;
    if (::rename(path_.c_str(), old.c_str()) != 0)
        return fmt::format("Analytics: cannot rotate '{}' ({}).", path_, std::strerror(errno));
    return {};
}

// Starts the writer at most once. The fork handler is registered once per process and runs in the
// child, where gForked then sends Record to direct writes.
void AnalyticsLog::WriteInBackground() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads in this build: lines are written where they are recorded.
#else
    if (background_ || path_.empty()) return;
    static std::once_flag atFork;
    std::call_once(atFork, [] { ::pthread_atfork(nullptr, nullptr, [] { gForked = true; }); });
    if (gForked) return;
    pending_.reserve(kQueueRoom);
    // The two buffers swap roles at each turn, so both need the room.
    writing_.reserve(kQueueRoom);
    background_ = true;
    writer_ = std::make_unique<std::thread>(&AnalyticsLog::WriterLoop, this);
#endif
}

// Wakes after the delay, or at once for a flush or stop, and writes all queued lines as one batch.
// The lock is released during the write so that recording never waits for the disk.
void AnalyticsLog::WriterLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, std::chrono::milliseconds(kBackgroundDelayMs),
                       [&] { return stop_ || flushWanted_; });
        if (!pending_.empty()) {
            writing_.swap(pending_);
            // Taken before unlocking: if 5 lines are queued here and 2 more arrive during the
            // write, writtenUpTo_ becomes 5 and the 2 wait for the next turn.
            const uint64_t upTo = queued_;
            lock.unlock();
            std::string failure = WriteOut(writing_, false);
            writing_.clear();
            lock.lock();
            if (!failure.empty()) failure_ = std::move(failure);
            // Moves on even after a failed write; otherwise Flush would wait forever.
            writtenUpTo_ = upTo;
        }
        flushWanted_ = false;
        done_.notify_all();
        // Lines queued during the last write are still written before the thread ends.
        if (stop_ && pending_.empty()) return;
    }
}

// Waits for the lines queued before the call, not for later ones. Without a writer there is
// nothing to wait for, as Record has already written them.
void AnalyticsLog::Flush() {
    if (!writer_ || gForked) return;
    std::string failure;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const uint64_t target = queued_;
        while (writtenUpTo_ < target) {
            // Set again on each pass, because the writer clears the flag after every turn,
            // including one that began before this request.
            flushWanted_ = true;
            wake_.notify_one();
            done_.wait(lock);
        }
        failure.swap(failure_);
    }
    if (!failure.empty()) log::Warning(failure);
}

// The writer drains the queue before join returns, and only then may fd_ be closed, since the
// writer uses it. After the join failure_ can be read without the lock.
AnalyticsLog::~AnalyticsLog() {
    if (writer_) {
        if (!gForked) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stop_ = true;
            }
            wake_.notify_one();
            writer_->join();
            if (!failure_.empty()) log::Warning(failure_);
        } else {
            (void)writer_.release();  // a forked copy has no such thread to join
        }
    }
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace eng::sdk
