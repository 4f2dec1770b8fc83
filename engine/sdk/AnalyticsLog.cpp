// AnalyticsLog: one write() per line on an O_APPEND file, so lines never tear into each other.
#include "sdk/AnalyticsLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <algorithm>

#include "core/Files.h"
#include "core/Log.h"

namespace eng::sdk {

namespace {

// Events made up front, their text's room reserved: the first ones recorded reuse them.
constexpr size_t kSpareEvents = 32;

void UtcNow(std::string& out) {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    std::time_t secs = std::time_t(ms.count() / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", int(ms.count() % 1000));
    out.assign(buf);
}

// A JSON string (quotes, backslashes and control characters escaped, as a JSON writer does).
void AppendJson(std::string& out, const std::string& s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            switch (c) {
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
            }
        } else {
            out += ch;
        }
    }
    out += '"';
}

void Field(std::string& line, const char* name, const std::string& value, bool first = false) {
    if (!first) line += ',';
    line += '"';
    line += name;
    line += "\":";
    AppendJson(line, value);
}

}  // namespace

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

AnalyticsLog::~AnalyticsLog() {
    if (fd_ >= 0) ::close(fd_);
}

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

AnalyticsEvent AnalyticsLog::TakeSlot() {
    if (spare_.empty()) return AnalyticsEvent{};
    AnalyticsEvent e = std::move(spare_.back());
    spare_.pop_back();
    return e;
}

const AnalyticsEvent& AnalyticsLog::Append(const AnalyticsEvent& event) {
    AnalyticsEvent e = TakeSlot();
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

    if (!path_.empty() && !failed_ && Open()) {
        // One write of the line and its newline: lines never tear into each other.
        char newline = '\n';
        iovec parts[2] = {{e.line.data(), e.line.size()}, {&newline, 1}};
        const ssize_t size = static_cast<ssize_t>(e.line.size() + 1);
        if (::writev(fd_, parts, 2) != size) {
            failed_ = true;
            log::Warning(fmt::format("Analytics: cannot write '{}' ({}); events stay in memory.",
                                     path_, std::strerror(errno)));
        } else {
            written_ += size;
            RotateIfLarge();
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

bool AnalyticsLog::Open() {
    if (fd_ >= 0) return true;
    std::string error;
    fd_ = files::OpenForAppend(path_, &error);
    if (fd_ < 0) {
        failed_ = true;
        log::Warning(fmt::format("Analytics: {}; events stay in memory.", error));
        return false;
    }
    struct stat st {};
    written_ = ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    return true;
}

void AnalyticsLog::RotateIfLarge() {
    if (written_ < kRotateBytes) return;
    // rename replaces "<file>.1" itself, never a file a link there points to.
    const std::string old = path_ + ".1";
    ::close(fd_);
    fd_ = -1;
    if (::rename(path_.c_str(), old.c_str()) != 0)
        log::Warning(fmt::format("Analytics: cannot rotate '{}' ({}).", path_, std::strerror(errno)));
    written_ = 0;
}

}  // namespace eng::sdk
