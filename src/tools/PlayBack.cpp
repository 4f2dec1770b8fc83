/*
 * Runs a replay in a new process of the binary given as `self` and takes the result from the JSON
 * it prints last. PlayBack builds the command line, sends the child's standard output into a pipe,
 * reads it, waits for the child and hands the last line to ParseReport. Apart from 127, the exit
 * code is not judged: a run that ends with another code still counts if its report can be read.
 */
#include "tools/PlayBack.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/ReadToEnd.h"

namespace tools {

// Keys read with `at` are required; those read with `value` take a default when absent, though a
// wrong type still fails. `r` may be partly filled on false.
bool ParseReport(const std::string& line, app::RunReport& r) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    try {
        r.completed = j.at("completed").get<bool>();
        r.failed = j.at("failed").get<bool>();
        r.levelNumber = j.at("levelNumber").get<int>();
        r.levelIndex = j.at("levelIndex").get<int>();
        r.time = j.at("time").get<float>();
        r.taps = j.at("taps").get<int>();
        r.coins = j.at("coins").get<int>();
        r.state = j.at("state").get<std::string>();
        r.holding = j.value("holding", "");
        r.bonusIndex = j.value("bonusIndex", 0);
        r.framing.outOfViewFrames = j.value("outOfViewFrames", int64_t{0});
        r.framing.hops = j.value("hops", 0);
        r.framing.blindHops = j.value("blindHops", 0);
        r.framing.blindHopTargets = j.value("blindHopTargets", std::vector<std::string>{});
        r.framing.runnersOutOfViewFrames = j.value("runnersOutOfViewFrames", int64_t{0});
        if (auto at = j.find("failedAt"); at != j.end()) {
            const std::vector<float> p = at->get<std::vector<float>>();
            if (p.size() != 3) return false;
            r.hasFailedAt = true;
            r.failedAt = eng::Vec3(p[0], p[1], p[2]);
            r.failedHop = j.value("failedHop", 0);
        }
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

bool PlayBack(const std::string& self, const std::string& replayPath, const std::string& assetRoot,
              app::RunReport& report, std::string& error, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {self, "--headless", "--replay", replayPath,
                                      "--frames", "7200", "--report", "json"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!assetRoot.empty()) {
        args.push_back("--assets");
        args.push_back(assetRoot);
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        error = "cannot start " + self;
        return false;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        // The pointers lead into `args`, which must stay unchanged until execv has read them;
        // execv also needs the closing null pointer.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(self.c_str(), argv.data());
        // Reached only when execv fails, for instance because `self` is a bare name, as it does
        // not search PATH. The parent turns 127 into "cannot run".
        _exit(127);
    }
    // While the parent held a write end itself, its read would not see the end of the output.
    close(fds[1]);
    std::string text = ReadToEnd(fds[0]);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        error = "cannot run " + self;
        return false;
    }
    // The report is the last line.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // For "log", a newline and the report, `cut` is 3 and the report starts at 4; without a
    // newline the whole text is the report.
    const size_t cut = text.rfind('\n');
    const std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
    if (!ParseReport(last, report)) {
        error = "no report from the playback";
        return false;
    }
    return true;
}

}  // namespace tools
