// Running the real magnethop binary from tests: a child process with its own environment,
// its output captured, killed at will.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace mh {

/// The binary (built with the tests' flags) carries the address sanitizer.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kAddressSanitizer = false;
#endif

/// One run of the binary. Output goes to files so a killed child never blocks on a pipe.
class Child {
  public:
    /// Starts `magnethop args...` with `env` added to (or replacing in) this environment.
    /// `launcher`, when given, runs the binary (its first word is the program: "/bin/sh", ...).
    Child(const std::vector<std::string>& args, const std::string& outDir,
          const std::map<std::string, std::string>& env = {},
          const std::vector<std::string>& launcher = {}) {
        static int serial = 0;
        const std::string stem = outDir + "/child" + std::to_string(++serial);
        outPath_ = stem + ".out";
        errPath_ = stem + ".err";
        std::vector<std::string> argv = launcher;
        argv.push_back(MH_BINARY);
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::map<std::string, std::string> all;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            size_t eq = kv.find('=');
            if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        for (const auto& [k, v] : env) all[k] = v;
        all["SDL_VIDEODRIVER"] = all.count("SDL_VIDEODRIVER") ? all["SDL_VIDEODRIVER"] : "offscreen";
        all["SDL_AUDIODRIVER"] = "dummy";
        std::vector<std::string> envs;
        for (const auto& [k, v] : all) envs.push_back(k + "=" + v);
        std::vector<char*> cenv;
        for (std::string& e : envs) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, cargv.data(), cenv.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    /// The exit code, or 128 + the signal that ended it.
    int Wait() {
        if (!waited_ && pid_ > 0) {
            int status = 0;
            struct rusage usage {};
            while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            maxRssKb_ = usage.ru_maxrss;
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            waited_ = true;
        }
        return code_;
    }
    /// The child's peak resident memory in KiB (known once it was waited for).
    long maxRssKb() const { return maxRssKb_; }
    /// True while the child has not ended.
    bool Running() {
        if (waited_ || pid_ <= 0) return false;
        int status = 0;
        struct rusage usage {};
        const pid_t r = ::wait4(pid_, &status, WNOHANG, &usage);
        if (r == 0) return true;
        if (r == pid_) {
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            maxRssKb_ = usage.ru_maxrss;
            waited_ = true;
        }
        return false;
    }
    void Kill() {
        if (pid_ > 0 && !waited_) ::kill(pid_, SIGKILL);
    }
    /// Sends a signal (SIGSTOP, SIGCONT) while it runs.
    void Signal(int sig) {
        if (pid_ > 0 && !waited_) ::kill(pid_, sig);
    }
    std::string out() const { return Slurp(outPath_); }
    std::string err() const { return Slurp(errPath_); }

    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    pid_t pid_ = -1;
    bool waited_ = false;
    int code_ = -1;
    long maxRssKb_ = 0;
    std::string outPath_, errPath_;
};

/// Runs to the end: exit code, stdout and stderr.
struct Result {
    int code;
    std::string out, err;
    long maxRssKb = 0;
    /// stderr's last line.
    std::string lastLine() const {
        std::string e = err;
        while (!e.empty() && e.back() == '\n') e.pop_back();
        const size_t nl = e.find_last_of('\n');
        return nl == std::string::npos ? e : e.substr(nl + 1);
    }
};
inline Result Run(const std::vector<std::string>& args, const std::string& outDir,
                  const std::map<std::string, std::string>& env = {}) {
    Child c(args, outDir, env);
    int code = c.Wait();
    return {code, c.out(), c.err(), c.maxRssKb()};
}

/// Runs with its address space limited to `kib` KiB (the shell's `ulimit -v`).
inline Result RunWithin(long kib, const std::vector<std::string>& args, const std::string& outDir) {
    Child c(args, outDir, {},
            {"/bin/sh", "-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\""});
    int code = c.Wait();
    return {code, c.out(), c.err(), c.maxRssKb()};
}

}  // namespace mh
