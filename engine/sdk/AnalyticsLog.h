// The analytics stand-in's record: every event as one JSON line appended to a file
// (XDG_STATE_HOME/magnethop/analytics.jsonl by default) and kept in memory for tests.
// Nothing is sent anywhere. Needs no engine. The file is opened without following a link and
// rotated to "<file>.1" past kRotateBytes; memory keeps the latest `keptEvents` events. An event
// is recorded into the text of one dropped before it (a few are made up front), so that once the
// record has room, an event allocates nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng::sdk {

enum class ProgressionStatus { Start, Complete, Fail };
const char* ProgressionStatusName(ProgressionStatus status);
/// An event's time stamp: UTC to the millisecond, "2026-12-23T03:26:32.123Z", for milliseconds
/// since 1970-01-01 00:00 UTC. Worked out without the C library's clock functions (no lock, no
/// time zone), as they would give it.
void FormatUtcMillis(int64_t millis, std::string& out);

struct AnalyticsEvent {
    std::string timestamp;                                    ///< UTC, "2026-12-23T03:26:32.123Z"
    std::string kind;                                         ///< "init" or "progression"
    ProgressionStatus status = ProgressionStatus::Start;      ///< progression events only
    std::string progression01, progression02, progression03;  ///< empty when not given
    std::string appVersion;
    std::string line;  ///< the JSON line written for it (without the newline)
};

class AnalyticsLog {
  public:
    /// Appends to the file at `path` (folders made on the first event); empty: memory only.
    /// Memory keeps the latest `keptEvents` (at least 2).
    explicit AnalyticsLog(std::string path, size_t keptEvents = kKeptEvents);
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    /// XDG_STATE_HOME/magnethop/analytics.jsonl, or ~/.local/state/magnethop/analytics.jsonl.
    static std::string DefaultPath();

    /// A record file grows to this size, then becomes "<file>.1" (replacing the older one).
    static constexpr int64_t kRotateBytes = int64_t(4) << 20;
    /// Events kept in memory; older ones are dropped (the file keeps them).
    static constexpr size_t kKeptEvents = 1000;

    /// Stamps the event with the current time, renders its line, writes and keeps it.
    /// A file that cannot be written is reported once; events are still kept in memory.
    const AnalyticsEvent& Append(const AnalyticsEvent& event);
    /// The same for a progression event, made from its parts.
    const AnalyticsEvent& AppendProgression(ProgressionStatus status, const std::string& progression01,
                                            const std::string& progression02,
                                            const std::string& progression03,
                                            const std::string& appVersion);

    /// From now on lines are written by a thread of the record, in order, each at most
    /// kBackgroundDelayMs after its event, so that recording one costs the frame no system
    /// call. A kill loses at most that long's lines, never part of one. Flush and destroying the
    /// record write what is queued. A copy of the process made by fork writes at once again;
    /// builds without threads, and a record in memory only, always do.
    void WriteInBackground();
    bool writesInBackground() const { return background_; }
    /// Waits until every line recorded so far is written (or failed to be: reported then).
    void Flush();
    static constexpr int kBackgroundDelayMs = 50;

    /// The latest events, oldest first (at most kKeptEvents).
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    /// Events dropped from memory so far to keep it bounded.
    int64_t droppedFromMemory() const { return droppedFromMemory_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    // Each returns what went wrong, for the game's thread to log ("" when nothing did).
    std::string Open();
    std::string RotateIfLarge();
    std::string WriteOut(const std::string& lines, bool newline);
    void WriterLoop();
    AnalyticsEvent TakeSlot();
    const AnalyticsEvent& Record(AnalyticsEvent slot);

    int fd_ = -1;
    int64_t written_ = 0;  ///< size of the open file
    bool failed_ = false;
    int64_t droppedFromMemory_ = 0;
    size_t kept_ = kKeptEvents;
    std::vector<AnalyticsEvent> events_;
    std::vector<AnalyticsEvent> spare_;  ///< dropped events whose text the next ones reuse

    // The writer thread: lines queue in pending_ and are written from writing_; the file's
    // state (fd_, written_, failed_) is the writer's once it runs.
    bool background_ = false;
    std::unique_ptr<std::thread> writer_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::string pending_, writing_;
    uint64_t queued_ = 0, writtenUpTo_ = 0;  // events queued, and written, so far
    bool stop_ = false, flushWanted_ = false;
    std::string failure_;  // a write the thread could not make, until logged
};

}  // namespace eng::sdk
