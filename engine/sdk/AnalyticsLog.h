// The analytics stand-in's record: every event as one JSON line appended to a file
// (XDG_STATE_HOME/magnethop/analytics.jsonl by default) and kept in memory for tests.
// Nothing is sent anywhere. Needs no engine.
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
    explicit AnalyticsLog(std::string path);
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    /// XDG_STATE_HOME/magnethop/analytics.jsonl, or ~/.local/state/magnethop/analytics.jsonl.
    static std::string DefaultPath();

    /// Stamps the event with the current time, renders its line, writes and keeps it.
    /// A file that cannot be written is reported once; events are still kept in memory.
    const AnalyticsEvent& Append(AnalyticsEvent event);

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool failed_ = false;
    std::vector<AnalyticsEvent> events_;
};

}  // namespace eng::sdk
