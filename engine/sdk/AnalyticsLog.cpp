// AnalyticsLog: one write() per line on an O_APPEND file, so lines never tear into each other.
#include "sdk/AnalyticsLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/Log.h"

namespace eng::sdk {

namespace {

std::string UtcNow() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    std::time_t secs = std::time_t(ms.count() / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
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

    if (!path_.empty() && !failed_) {
        if (fd_ < 0) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        }
        std::string out = e.line + "\n";
        if (fd_ < 0 || ::write(fd_, out.data(), out.size()) != ssize_t(out.size())) {
            failed_ = true;
            log::Warning(fmt::format("Analytics: cannot write '{}' ({}); events stay in memory.",
                                     path_, std::strerror(errno)));
        }
    }
    events_.push_back(std::move(e));
    return events_.back();
}

}  // namespace eng::sdk
