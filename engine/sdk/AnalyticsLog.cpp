// AnalyticsLog: one write() per line on an O_APPEND file, so lines never tear into each other.
#include "sdk/AnalyticsLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/Files.h"
#include "core/Log.h"

namespace eng::sdk {

namespace {

// Turns each event into one JSON line, appends it to a file and keeps the event in memory. Append
// drives the rest: it stamps and renders the event, has Open supply a descriptor when none is
// held, writes, then lets RotateIfLarge set a full file aside. The first failed open or write sets
// failed_, and from then on events go to memory only.
std::string UtcNow() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    std::time_t secs = std::time_t(ms.count() / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    // strftime has no field for fractions of a second, so the milliseconds are added by hand: a
    // count of 1500 gives secs = 1 and the suffix ".500Z".
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", int(ms.count() % 1000));
    return buf;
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

AnalyticsLog::AnalyticsLog(std::string path) : path_(std::move(path)) {}

AnalyticsLog::~AnalyticsLog() {
    if (fd_ >= 0) ::close(fd_);
}

std::string AnalyticsLog::DefaultPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    // A variable that is set but empty counts as unset, here and for HOME below.
    if (state && *state) {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/state";
    }
    return base + "/magnethop/analytics.jsonl";
}

const AnalyticsEvent& AnalyticsLog::Append(AnalyticsEvent e) {
    e.timestamp = UtcNow();
    // The ordered variant keeps keys in insertion order, so each line starts with "ts" and
    // "event".
    nlohmann::ordered_json j;
    j["ts"] = e.timestamp;
    j["event"] = e.kind;
    if (e.kind == "progression") {
        j["status"] = ProgressionStatusName(e.status);
        j["progression01"] = e.progression01;
        if (!e.progression02.empty()) j["progression02"] = e.progression02;
        if (!e.progression03.empty()) j["progression03"] = e.progression03;
    }
    j["appVersion"] = e.appVersion;
    e.line = j.dump();

    if (!path_.empty() && !failed_ && Open()) {
        std::string out = e.line + "\n";
        if (::write(fd_, out.data(), out.size()) != ssize_t(out.size())) {
            failed_ = true;
            log::Warning(fmt::format("Analytics: cannot write '{}' ({}); events stay in memory.",
                                     path_, std::strerror(errno)));
        } else {
            written_ += static_cast<int64_t>(out.size());
            RotateIfLarge();
        }
    }
    // Trimming comes before the push: at 1000 events drop is 500, so 501 remain afterwards. The
    // returned reference holds only until the next Append, which may erase or move the elements.
    if (events_.size() >= kKeptEvents) {
        // Drop the older half at once, so trimming costs little per event.
        const size_t drop = events_.size() - kKeptEvents / 2;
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
    // An existing file's size counts towards the limit, so rotation also works across runs.
    written_ = ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    return true;
}

void AnalyticsLog::RotateIfLarge() {
    if (written_ < kRotateBytes) return;
    // rename replaces "<file>.1" itself, never a file a link there points to.
    const std::string old = path_ + ".1";
    ::close(fd_);
    // Marks the file as closed, so the next Append reopens path_ and Open measures its size
    // afresh, whether or not the rename worked.
    fd_ = -1;
    if (::rename(path_.c_str(), old.c_str()) != 0)
        log::Warning(fmt::format("Analytics: cannot rotate '{}' ({}).", path_, std::strerror(errno)));
    written_ = 0;
}

}  // namespace eng::sdk
