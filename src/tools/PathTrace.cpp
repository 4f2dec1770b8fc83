/*
 * Plays a level in a forked child and brings back the head's path and the holds as one line of
 * JSON over a pipe. In the child, Trace finds the replay, steps the game frame by frame and
 * records, and ToJson packs the result; in the parent, TraceLevel rebuilds it with FromJson. The
 * game thus comes up in the child, and its state ends with that process. ToJson and FromJson must
 * agree on the keys, as a missing one makes the parent reject the whole trace.
 */
#include "tools/PathTrace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/AttemptWatch.h"
#include "app/HeadlessAttempt.h"
#include "game/GameController.h"
#include "player/PlayerController.h"
#include "player/Stickable.h"
#include "tools/ReadToEnd.h"

namespace tools {

namespace {

bool Finished(GAME_STATE s) {
    return s == GAME_STATE::LEVEL_BONUS || s == GAME_STATE::LEVEL_COMPLETE ||
           s == GAME_STATE::LEVEL_COMPLETE_PANEL;
}

nlohmann::json Point(const eng::Vec3& p) {
    return {p.x, p.y, p.z};
}

eng::Vec3 PointOf(const nlohmann::json& j) {
    return eng::Vec3(j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>());
}

nlohmann::json HoldJson(const PathHold& h) {
    return {{"head", Point(h.head)}, {"frame", h.frame}, {"piece", h.piece}, {"finish", h.finish}};
}

PathHold HoldOf(const nlohmann::json& j) {
    PathHold h;
    h.head = PointOf(j.at("head"));
    h.frame = j.at("frame").get<int64_t>();
    h.piece = j.at("piece").get<std::string>();
    h.finish = j.at("finish").get<bool>();
    return h;
}

// An absent start or bonus landing is written as null, not left out, because FromJson asks for its
// keys with `at`, which throws on a missing one.
std::string ToJson(const PathTrace& t) {
    nlohmann::json j;
    j["levelIndex"] = t.levelIndex;
    j["levelNumber"] = t.levelNumber;
    j["levelCount"] = t.levelCount;
    j["played"] = t.played;
    j["replay"] = t.replay;
    j["completed"] = t.completed;
    j["endState"] = t.endState;
    nlohmann::json head = nlohmann::json::array();
    for (const eng::Vec3& p : t.head) head.push_back(Point(p));
    j["head"] = std::move(head);
    j["start"] = t.start ? HoldJson(*t.start) : nlohmann::json();
    nlohmann::json hops = nlohmann::json::array();
    for (const PathHold& h : t.hops) hops.push_back(HoldJson(h));
    j["hops"] = std::move(hops);
    j["bonusLanding"] = t.bonusLanding ? Point(*t.bonusLanding) : nlohmann::json();
    return j.dump() + "\n";
}

// Malformed text gives a discarded value instead of an exception; the empty text of a child that
// died early ends there too. Points and hops are appended, so `t` should be fresh, and after false
// it may be partly filled.
bool FromJson(const std::string& text, PathTrace& t) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    try {
        t.levelIndex = j.at("levelIndex").get<int>();
        t.levelNumber = j.at("levelNumber").get<int>();
        t.levelCount = j.at("levelCount").get<int>();
        t.played = j.at("played").get<bool>();
        t.replay = j.at("replay").get<std::string>();
        t.completed = j.at("completed").get<bool>();
        t.endState = j.at("endState").get<std::string>();
        for (const auto& p : j.at("head")) t.head.push_back(PointOf(p));
        if (!j.at("start").is_null()) t.start = HoldOf(j.at("start"));
        for (const auto& h : j.at("hops")) t.hops.push_back(HoldOf(h));
        if (!j.at("bonusLanding").is_null()) t.bonusLanding = PointOf(j.at("bonusLanding"));
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

/// In the child: starts the level and follows the replay, if there is one.
PathTrace Trace(int index, const std::string& assetRoot, int64_t maxFrames) {
    PathTrace t;
    app::Options options;
    options.level = index;
    options.assetRoot = assetRoot;
    app::Replay replay;
    t.replay = FindLevelReplay(assetRoot, index, replay);
    auto attempt = t.replay.empty() ? std::make_unique<app::HeadlessAttempt>(options)
                                    : std::make_unique<app::HeadlessAttempt>(options, replay);
    // The early returns keep what is known so far. Until the level list is read `levelCount` is 0,
    // which TraceLevel reports as a failure; after that, a level without a replay is a success
    // with `played` false.
    if (!attempt->Start()) return t;
    GameController* gc = app::FindGameController();
    if (!gc) return t;
    t.levelCount = static_cast<int>(gc->levelData.size());
    t.levelIndex = gc->normLevelIndex;
    t.levelNumber = attempt->watch().report().levelNumber;
    if (t.replay.empty() || index >= t.levelCount || !gc->currLevelGO) return t;
    eng::Ref<eng::Transform> head = gc->currLevelGO->transform().Find("Ragdoll/Head");
    eng::Ref<PlayerController> player = app::FindPlayer();
    if (!head || !player) return t;

    t.played = true;
    attempt->Play(replay.input);
    bool holding = static_cast<bool>(player->activeMagnet);
    int departures = 0, landings = 0;
    auto hold = [&](int64_t frame, GAME_STATE state) {
        PathHold h;
        h.head = head->position();
        h.frame = frame;
        h.finish = Finished(state);
        if (!h.finish)
            if (Stickable* piece = player->currStickable.get())
                h.piece = piece->gameObject().Path();
        return h;
    };
    // A hold's dot is where the head comes to rest on the piece, once the magnet has drawn the
    // body to its connector: the contact itself can be an arm's length away.
    // The start is where the ragdoll is when "Main" comes up, as the map draws it.
    constexpr int kNone = -1;  // or the index of the hop settling
    int settling = kNone;
    if (holding) t.start = hold(0, gc->gameState);
    t.head.push_back(head->position());
    for (int64_t f = 0; f < maxFrames && !attempt->watch().finished(); ++f) {
        attempt->Frame();
        gc = app::FindGameController();
        if (!gc || !player || !head) break;
        const GAME_STATE state = gc->gameState;
        const bool now = static_cast<bool>(player->activeMagnet);
        // A launch while a hold is still settling leaves that hold with the last head position it
        // was given.
        if (holding && !now) {
            ++departures;
            settling = kNone;
        }
        // A grab before the first release is the start, a later one a landing. Say the magnet lets
        // go and then takes hold in the pass with f = 57: `departures` is 1, hops[0] gets frame
        // 58, since f counts from 0 and its frame has been played, and `settling` becomes 0.
        if (now && !holding) {
            if (departures == 0) {
                if (!t.start) t.start = hold(f + 1, state);
            } else if (landings < departures) {
                t.hops.push_back(hold(f + 1, state));
                settling = static_cast<int>(t.hops.size()) - 1;
                landings = departures;
            }
        }
        holding = now;
        const eng::Vec3 p = head->position();
        // A finale's way ends on the step it lands on: what the ragdoll does after that, until
        // the panel, is no part of the course.
        if (t.bonusLanding) continue;
        // The landing point is added without the distance test below, so the path ends exactly at
        // `bonusLanding`. The loop still plays on, so that the watch can reach its end state.
        if (state == GAME_STATE::LEVEL_COMPLETE) {
            t.bonusLanding = p;
            t.head.push_back(p);
            continue;
        }
        // The hold's head follows the ragdoll until the player stops aligning; the position of
        // that last frame is still taken, as the assignment comes before the test.
        if (settling != kNone) {
            t.hops[static_cast<size_t>(settling)].head = p;
            if (!player->aligning) settling = kNone;
        }
        // Measured from the last point kept, not from the last frame, so slow movement adds up: at
        // 4 mm a frame in one direction, the third frame, 12 mm away, is kept.
        if (glm::distance(p, t.head.back()) >= 0.01f) t.head.push_back(p);
    }
    // A start hold taken some frames into the run still gets the position from before the first
    // frame.
    if (t.start) t.start->head = t.head.front();
    t.completed = attempt->watch().report().completed;
    t.endState = attempt->watch().report().state;
    return t;
}

}  // namespace

std::string FindLevelReplay(const std::string& assetRoot, int index, app::Replay& replay) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::path(assetRoot.empty() ? app::DefaultAssetRoot() : assetRoot) / "levels" / "replays";
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string suffix = ".replay.json";
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting makes the choice repeatable when two replays start
    // at the same level, and the first by name wins.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        app::Replay r;
        std::string error;
        if (!r.Load(file, error) || r.level != index) continue;
        replay = std::move(r);
        return file;
    }
    return {};
}

bool TraceLevel(int index, const std::string& assetRoot, PathTrace& out, std::string& error,
                int64_t maxFrames) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        error = "cannot fork";
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        int code = 1;
        // No exception may leave this branch, or the child would unwind into the callers it shares
        // with the parent; it ends with exit code 1 instead.
        try {
            const std::string line = ToJson(Trace(index, assetRoot, maxFrames));
            size_t done = 0;
            while (done < line.size()) {
                // A pipe may take only part of the line, so writing goes on from `done`.
                ssize_t w = write(fds[1], line.data() + done, line.size() - done);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) break;
                done += static_cast<size_t>(w);
            }
            code = done == line.size() ? 0 : 1;
        } catch (...) {
        }
        _exit(code);
    }
    // End of input comes only once every write end is closed, the parent's own included. Reading
    // comes before waitpid because a long trace can fill the pipe: the child would then wait for a
    // reader while the parent waited for its exit.
    close(fds[1]);
    const std::string text = ReadToEnd(fds[0]);
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !FromJson(text, out)) {
        error = "the level's run stopped before it reported";
        return false;
    }
    if (out.levelCount <= 0) {
        error = "the level never came up (see the log above)";
        return false;
    }
    return true;
}

}  // namespace tools
