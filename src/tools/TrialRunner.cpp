/*
 * Starts a level once in this process and then plays each trial from that state in a forked child,
 * which saves loading it again. Run keeps up to jobs_ children alive; each one plays its taps
 * through PlayInChild, writes one JSON line to a pipe and exits, and the parent collects the text
 * and parses it into the result of the same index. The parent must never advance attempt_ itself
 * after the constructor, since its state is the common start of the trials.
 */
#include "tools/TrialRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "collectibles/BonusLauncher.h"
#include "game/GameController.h"
#include "physics/Collider.h"
#include "player/PlayerController.h"
#include "player/Stickable.h"
#include "util/Course.h"
#include "render/Screen.h"
#include "tools/PlayBack.h"

namespace tools {

namespace {

// These names travel through the pipe and KindOf turns them back, so a new kind has to be added to
// both.
const char* KindName(TrialEvent::Kind k) {
    switch (k) {
        case TrialEvent::Kind::Stick: return "stick";
        case TrialEvent::Kind::Finish: return "finish";
        case TrialEvent::Kind::Fail: return "fail";
    }
    return "";
}

// A name it does not know becomes Stick.
TrialEvent::Kind KindOf(const std::string& name) {
    if (name == "finish") return TrialEvent::Kind::Finish;
    if (name == "fail") return TrialEvent::Kind::Fail;
    return TrialEvent::Kind::Stick;
}

// The bonus state counts already, so a Finish event is dated by the first of these states seen and
// not by the panel.
bool Finished(GAME_STATE s) {
    return s == GAME_STATE::LEVEL_BONUS || s == GAME_STATE::LEVEL_COMPLETE ||
           s == GAME_STATE::LEVEL_COMPLETE_PANEL;
}

bool Failed(GAME_STATE s) {
    return s == GAME_STATE::LEVEL_FAIL || s == GAME_STATE::LEVEL_FAILED_PANEL;
}

// Linux lists one entry per thread in this directory. If it cannot be read the count stays 0, and
// the constructor then gives no warning.
int ThreadCount() {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// The reverse of the JSON that PlayInChild builds, with each event an array of kind, frame and
// piece. On false `r` may be half filled, so the caller has to reset it; `ran` is set last, once
// everything was read.
bool ParseResult(const std::string& text, TrialResult& r) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    try {
        r.completed = j.at("completed").get<bool>();
        r.failed = j.at("failed").get<bool>();
        r.frames = j.at("frames").get<int64_t>();
        for (const auto& e : j.at("events"))
            r.events.push_back({KindOf(e.at(0).get<std::string>()), e.at(1).get<int64_t>(),
                                e.at(2).get<std::string>()});
        if (!ParseReport(j.at("report").dump(), r.report)) return false;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    r.ran = true;
    return true;
}

}  // namespace

int CoreCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts the cores this process may use, which can be fewer than the machine
    // has.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    // The standard lets this call return 0 when the number is unknown, hence the minimum of one.
    return std::max(1u, std::thread::hardware_concurrency());
}

TrialRunner::TrialRunner(int levelIndex, uint32_t seed, int jobs, const std::string& assetRoot)
    : levelIndex_(levelIndex), seed_(seed), jobs_(jobs > 0 ? jobs : CoreCount()) {
    app::Options options;
    options.level = levelIndex;
    options.seed = seed;
    options.assetRoot = assetRoot;
    attempt_ = std::make_unique<app::HeadlessAttempt>(options);
    ready_ = attempt_->Start();
    if (!ready_) {
        eng::log::Error("The level never came up: \"Main\" has no game controller.");
        return;
    }
    if (GameController* gc = app::FindGameController())
        layout_.levelCount = static_cast<int>(gc->levelData.size());
    // Keyed by the same path that Stick events carry, so a landing can be looked up directly.
    // Positions are those at the start; a piece that moves later is not followed.
    for (Stickable* piece : eng::FindObjectsOfType<Stickable>())
        layout_.pieces[piece->gameObject().Path()] = piece->transform().position();
    // Parts of the course without a Stickable cannot be held, so they are left out and take up no
    // index in the order.
    if (GameController* gc = app::FindGameController(); gc && gc->currLevelGO)
        for (eng::Transform* t : util::CoursePieces(*gc->currLevelGO))
            if (t->gameObject().GetComponent<Stickable>()) layout_.course.push_back(t->gameObject().Path());
    layout_.hasBonus = !eng::FindObjectsOfType<BonusLauncher>().empty();
    const int finishLayer = eng::layers::NameToLayer("Finish");
    for (eng::Collider* c : eng::FindObjectsOfType<eng::Collider>()) {
        if (c->gameObject().layer() != finishLayer) continue;
        layout_.hasFinish = true;
        layout_.finish = c->transform().position();
        break;
    }
    // Forking copies only the calling thread; a helper thread of a library would be lost.
    if (ThreadCount() > 1)
        eng::log::Warning("The level runner has more than one thread: trials may not be independent.");
}

TrialRunner::~TrialRunner() = default;

// Plays one trial and returns its report as a line of JSON. Meant for the forked child only: it
// moves attempt_ forward, which in the parent would spoil the start of the later trials.
std::string TrialRunner::PlayInChild(const Trial& trial) {
    const eng::render::ScreenSize screen = eng::render::Screen();
    attempt_->Play(app::TapFrameScript(trial.taps, screen.width, screen.height));
    // With no taps, -1 makes frame 0 count as after the last tap.
    const int64_t lastTap = trial.taps.empty() ? -1 : trial.taps.back();
    bool finished = false, failed = false;
    // Every ragdoll's holds: in a level that keeps turns each hop is the turn's player's.
    std::vector<std::pair<eng::Ref<PlayerController>, bool>> players;
    std::vector<TrialEvent> events;
    int64_t f = 0;
    for (; f < trial.maxFrames; ++f) {
        attempt_->Frame();
        GameController* gc = app::FindGameController();
        // Looked up again each frame until some exist, then kept. The flag beside each player
        // tells whether it was holding on the frame before.
        if (players.empty())
            for (PlayerController* pc : eng::FindObjectsOfType<PlayerController>()) players.push_back({pc, false});
        const GAME_STATE state = gc ? gc->gameState : GAME_STATE::LEVEL_START;
        bool outcome = false;
        if (!finished && Finished(state)) {
            finished = outcome = true;
            events.push_back({TrialEvent::Kind::Finish, f, ""});
        }
        if (!failed && Failed(state)) {
            failed = outcome = true;
            events.push_back({TrialEvent::Kind::Fail, f, ""});
        }
        for (auto& [ref, holding] : players) {
            PlayerController* pc = ref.get();
            // Only the change from free to holding is an event. A magnet active on frames 40 to 60
            // and again from 95 gives two Sticks, at 40 and 95. After a finish or a failure
            // nothing counts as held, so no Stick follows either.
            const bool nowHolding = pc && pc->activeMagnet && !finished && !failed;
            if (nowHolding && !holding) {
                Stickable* piece = pc->currStickable.get();
                events.push_back({TrialEvent::Kind::Stick, f, piece ? piece->gameObject().Path() : ""});
                outcome = true;
            }
            holding = nowHolding;
        }
        bool stop = false;
        switch (trial.until) {
            // The landings before the last tap are part of the replayed path and must not end the
            // run; a finish or a failure ends it whenever it comes.
            case Trial::Until::Outcome: stop = (outcome && f > lastTap) || finished || failed; break;
            case Trial::Until::LevelEnd: stop = finished || failed; break;
            case Trial::Until::PanelShown: stop = attempt_->watch().finished(); break;
        }
        if (stop) {
            // The break skips the loop's own increment, so this makes f the number of frames
            // played: a stop at index 99 reports 100.
            ++f;
            break;
        }
    }
    nlohmann::json j;
    j["completed"] = finished;
    j["failed"] = failed;
    j["frames"] = f;
    nlohmann::json list = nlohmann::json::array();
    for (const TrialEvent& e : events) list.push_back({KindName(e.kind), e.frame, e.piece});
    j["events"] = list;
    j["report"] = nlohmann::json::parse(attempt_->watch().report().ToJson());
    return j.dump() + "\n";
}

// Plays the trials in parallel and returns one result per trial, in their order. A trial that was
// cut off, crashed or never started keeps a default result. `done` gets the number of trials
// collected so far, not an index.
std::vector<TrialResult> TrialRunner::Run(const std::vector<Trial>& trials,
                                          Clock::time_point deadline,
                                          const std::function<void(size_t)>& done) {
    std::vector<TrialResult> results(trials.size());
    if (!ready_) return results;
    struct Child {
        pid_t pid;
        int fd;
        size_t index;
        std::string out;
    };
    std::vector<Child> running;
    size_t next = 0, finished = 0;

    auto spawn = [&](size_t index) -> bool {
        int fds[2];
        if (pipe(fds) != 0) return false;
        // Text still in the stdio buffers would be copied into the child along with the rest of
        // the memory.
        std::fflush(stdout);
        std::fflush(stderr);
        pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (pid == 0) {
            close(fds[0]);
            // The child inherits the parent's read ends of the other trials' pipes and has no use
            // for them.
            for (const Child& c : running) close(c.fd);
            // The game's log of one trial among thousands is noise; the parent's start showed
            // any content error already.
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            int code = 1;
            try {
                std::string line = PlayInChild(trials[index]);
                const char* p = line.data();
                size_t left = line.size();
                // A write to a pipe may take only part of the data, so it repeats until the line
                // is out. The exit code is 0 only if all of it was written.
                while (left > 0) {
                    ssize_t w = write(fds[1], p, left);
                    if (w < 0 && errno == EINTR) continue;
                    if (w <= 0) break;
                    p += w;
                    left -= static_cast<size_t>(w);
                }
                code = left == 0 ? 0 : 1;
            } catch (...) {
            }
            // Ends the child without running the exit handlers and static destructors it copied
            // from the parent.
            _exit(code);
        }
        // The parent has to drop its write end at once: while any copy is open, reading never
        // reaches end of file, and children forked later would inherit one.
        close(fds[1]);
        running.push_back({pid, fds[0], index, {}});
        ++runs_;
        return true;
    };

    while (next < trials.size() || !running.empty()) {
        // Children still playing are killed and waited for, so that no zombies stay behind. Their
        // trials count in runs_ but come back as not run.
        if (Clock::now() >= deadline) {
            for (Child& c : running) {
                kill(c.pid, SIGKILL);
                waitpid(c.pid, nullptr, 0);
                close(c.fd);
            }
            running.clear();
            break;
        }
        while (running.size() < static_cast<size_t>(jobs_) && next < trials.size()) {
            // After a failed fork `next` stays where it is, so the same trial is tried again once
            // the running children have been polled.
            if (!spawn(next)) break;
            ++next;
        }
        if (running.empty()) break;  // cannot fork at all
        std::vector<pollfd> fds;
        for (const Child& c : running) fds.push_back({c.fd, POLLIN, 0});
        // The timeout of 100 ms brings the loop back to the deadline check even when no child has
        // anything to say.
        int ready = poll(fds.data(), fds.size(), 100);
        if (ready <= 0) continue;
        // Goes backwards because a finished child is erased on the spot: only entries already
        // handled move, so fds[i] and running[i] stay a pair.
        for (size_t i = running.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = running[i];
            char buffer[4096];
            // One chunk per child and pass. A report of 10000 bytes needs at least three such
            // reads, and the child counts as done only when a further read returns 0, as a hang-up
            // may be signalled with data still in the pipe.
            ssize_t n = read(c.fd, buffer, sizeof buffer);
            if (n > 0) {
                c.out.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            close(c.fd);
            int status = 0;
            waitpid(c.pid, &status, 0);
            TrialResult& r = results[c.index];
            // Needs both a normal exit with code 0 and text that parses; otherwise the result is
            // reset, which also clears what a failed parse left in it.
            if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) || !ParseResult(c.out, r)) r = {};
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            ++finished;
            if (done) done(finished);
        }
    }
    return results;
}

}  // namespace tools
