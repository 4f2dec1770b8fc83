// The analytics stand-in's record: every event as one JSON line appended to a file
// (XDG_STATE_HOME/magnethop/analytics.jsonl by default) and kept in memory for tests.
// Nothing is sent anywhere. Needs no engine. The file is opened without following a link and
// rotated to "<file>.1" past kRotateBytes; memory keeps the latest `keptEvents` events. An event
// is recorded into the text of one dropped before it (a few are made up front), so that once the
// record has room, an event allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng::sdk {

enum class ProgressionStatus { Start, Complete, Fail };
const char* ProgressionStatusName(ProgressionStatus status);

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

    /// The latest events, oldest first (at most kKeptEvents).
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    /// Events dropped from memory so far to keep it bounded.
    int64_t droppedFromMemory() const { return droppedFromMemory_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool Open();
    void RotateIfLarge();
    AnalyticsEvent TakeSlot();
    const AnalyticsEvent& Record(AnalyticsEvent slot);

    int fd_ = -1;
    int64_t written_ = 0;  ///< size of the open file
    bool failed_ = false;
    int64_t droppedFromMemory_ = 0;
    size_t kept_ = kKeptEvents;
    std::vector<AnalyticsEvent> events_;
    std::vector<AnalyticsEvent> spare_;  ///< dropped events whose text the next ones reuse
};

}  // namespace eng::sdk
