/*
 * Measures how often generated tap patterns clear each level and reports the result as a table or
 * JSON, with an optional plot and curve check. Each level is played in a forked child, which sends
 * its figures back through a pipe as one line of JSON for the parent to parse. The patterns depend
 * only on the seed, the level, the trial number and the level's replay, so equal options give
 * equal taps. Once the levels are measured, their clear rates go to the curve rule, whose verdict
 * can decide the exit code.
 */
#include "tools/Difficulty.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Session.h"
#include "content/AssetDatabase.h"
#include "tools/DifficultyPlot.h"
#include "tools/Drawing.h"
#include "tools/ReadToEnd.h"
#include "tools/TrialRunner.h"

namespace tools {

namespace {

using Clock = std::chrono::steady_clock;

/// SplitMix64: the same numbers from every compiler and standard library, unlike the
/// distributions of <random>.
class Draw {
public:
    explicit Draw(uint64_t seed) : state_(seed) {}
    // The state only ever moves on by a fixed odd step and the mixing works on a copy, so a seed
    // of zero is as good as another. Unsigned wraparound is part of the method.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [lo, hi).
    double Range(double lo, double hi) {
        // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the
        // fraction can be 0 but never reaches 1.
        return lo + (hi - lo) * static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    uint64_t state_;
};

// Takes its own copy because sorting reorders it. An even count averages the middle two, so 1, 2,
// 4, 9 gives 3; an empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

/// The tap times of the level's replay, if one of the shipped replays plays this entry.
std::vector<double> ReplayTaps(int index, bool& found) {
    found = false;
    std::vector<double> taps;
    eng::content::AssetDatabase* db = eng::content::FindAssets();
    if (!db) return taps;
    for (const std::string& path : db->Files("levels/replays/", ".replay.json")) {
        app::Replay replay;
        std::string error;
        try {
            // A replay that cannot be read or parsed is passed over, so one bad file does not end
            // the search.
            if (!replay.FromJson(db->ReadText(path), error)) continue;
        } catch (const std::exception&) {
            continue;
        }
        if (replay.level != index) continue;
        // Frames become seconds with the replay's own step, since the runner's step may differ;
        // MeasureLevel turns them back into frames with the runner's.
        for (const auto& e : replay.input.events())
            if (e.event.type == eng::input::PointerEventType::Down)
                taps.push_back(static_cast<double>(e.frame) * replay.frameDelta);
        found = !taps.empty();
        // A matching replay without a single press does not end the search; the first one with
        // presses does.
        if (found) break;
    }
    return taps;
}

/// Plays every pattern of one level (in this process, which must not have made an engine).
LevelDifficulty MeasureLevel(const DifficultyOptions& options, int index, int& levelCount,
                             std::ostream& progress) {
    LevelDifficulty d;
    d.index = index;
    TrialRunner runner(index, app::Options{}.seed, options.jobs, options.assetRoot);
    // Leaves levelCount untouched; MeasureLevelInChild starts it at 0 and reads that as a level
    // that could not be played.
    if (!runner.ready()) return d;
    levelCount = runner.layout().levelCount;
    const std::vector<double> replayTaps = ReplayTaps(index, d.replay);
    const float dt = runner.frameDelta();
    std::vector<Trial> trials;
    for (int i = 0; i < options.trials; ++i) {
        Trial t;
        t.until = Trial::Until::LevelEnd;
        double last = 0.0;
        for (double s : DifficultyPattern(options.seed, index, i, replayTaps)) {
            // Rounds to the nearest frame: with a step of 1/60 s, a tap at 0.5 s falls on frame
            // 30.
            int64_t f = static_cast<int64_t>(s / dt + 0.5);
            // Leaves at least one frame free between taps: after a tap on frame 30, one meant for
            // 31 moves to 32. This also keeps the list strictly ascending, so its front and back
            // are the first and last tap.
            if (!t.taps.empty() && f <= t.taps.back() + 1) f = t.taps.back() + 2;
            t.taps.push_back(f);
            // Taken from the frame actually used, so the run's frame limit follows a tap that was
            // moved.
            last = static_cast<double>(f) * dt;
        }
        // Hanging on after the last tap clears nothing: give it the flight limit and a little.
        t.maxFrames = static_cast<int64_t>((last + 3.0) / dt);
        trials.push_back(std::move(t));
    }
    Clock::time_point lastLine = Clock::now();
    std::vector<TrialResult> results =
        runner.Run(trials, Clock::time_point::max(), [&](size_t finished) {
            // Limits the progress to one line every two seconds, however fast the runs finish.
            if (Clock::now() - lastLine < std::chrono::seconds(2)) return;
            lastLine = Clock::now();
            progress << fmt::format("  level {}: {}/{} runs\n", index + 1, finished, trials.size())
                     << std::flush;
        });
    std::vector<double> taps, times, playTimes;
    for (size_t i = 0; i < results.size(); ++i) {
        const TrialResult& r = results[i];
        ++d.trials;
        TrialEnd how;
        how.completed = r.completed;
        // A run that did not complete and has no recorded place of failure leaves both flags
        // false, so a set failed flag promises that failedAt means something.
        how.failed = !r.completed && r.failed && r.report.hasFailedAt;
        how.failedAt = r.report.failedAt;
        how.failedHop = r.report.failedHop;
        // Stored before uncleared runs are skipped, so ends holds one entry per result, in trial
        // order.
        d.ends.push_back(how);
        // The medians below therefore describe cleared runs only.
        if (!r.completed) continue;
        ++d.cleared;
        int64_t end = 0;
        for (const TrialEvent& e : r.events)
            if (e.kind == TrialEvent::Kind::Finish) end = e.frame;
        // Taps planned for after the finish do not count: with taps on frames 10, 40 and 90 and a
        // finish on 60, the run used 2.
        const auto used = std::count_if(trials[i].taps.begin(), trials[i].taps.end(),
                                        [&](int64_t f) { return f <= end; });
        taps.push_back(static_cast<double>(used));
        times.push_back(static_cast<double>(r.report.time));
        // What the player spends on the course: the wait before the first tap is not play.
        const double firstTap = trials[i].taps.empty() ? 0.0 : static_cast<double>(trials[i].taps.front()) * dt;
        playTimes.push_back(std::max(0.0, static_cast<double>(r.report.time) - firstTap));
    }
    d.medianTaps = Median(taps);
    d.medianTime = Median(times);
    d.medianPlayTime = Median(playTimes);
    return d;
}

// The parent reads back the two counts, not the rounded rate, so that rounding never reaches the
// curve check. The median times do cross the pipe rounded to the millisecond.
nlohmann::ordered_json ToJson(const LevelDifficulty& d) {
    nlohmann::ordered_json j;
    j["level"] = d.index + 1;
    j["index"] = d.index;
    j["trials"] = d.trials;
    j["cleared"] = d.cleared;
    j["clearRate"] = std::round(d.clearRate() * 10000.0) / 10000.0;
    j["medianTaps"] = d.medianTaps;
    j["medianTime"] = std::round(d.medianTime * 1000.0) / 1000.0;
    j["medianPlayTime"] = std::round(d.medianPlayTime * 1000.0) / 1000.0;
    j["replay"] = d.replay;
    return j;
}

// Writes the place and hop only for failed ends, and FromJson asks for them under the same
// condition, so the two have to change together.
nlohmann::ordered_json EndsJson(const std::vector<TrialEnd>& ends) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TrialEnd& e : ends) {
        nlohmann::ordered_json j = {{"completed", e.completed}, {"failed", e.failed}};
        if (e.failed) {
            j["failedAt"] = {e.failedAt.x, e.failedAt.y, e.failedAt.z};
            j["failedHop"] = e.failedHop;
        }
        list.push_back(std::move(j));
    }
    return list;
}

// Reads what the child wrote. A missing required key or a wrong type throws and becomes false, by
// which time d may be partly filled, so callers must not use it after a failure.
bool FromJson(const std::string& text, LevelDifficulty& d, int& levelCount) {
    // The last argument turns off parse exceptions, so empty or cut-off text comes back as a
    // discarded value and is refused below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    try {
        d.index = j.at("index").get<int>();
        d.trials = j.at("trials").get<int>();
        d.cleared = j.at("cleared").get<int>();
        d.medianTaps = j.at("medianTaps").get<double>();
        d.medianTime = j.at("medianTime").get<double>();
        d.medianPlayTime = j.value("medianPlayTime", 0.0);
        d.replay = j.at("replay").get<bool>();
        levelCount = j.at("levelCount").get<int>();
        // The list is optional because the child sends it only when keepEnds is set.
        if (auto ends = j.find("ends"); ends != j.end())
            for (const auto& e : *ends) {
                TrialEnd end;
                end.completed = e.at("completed").get<bool>();
                end.failed = e.at("failed").get<bool>();
                if (end.failed) {
                    const auto& p = e.at("failedAt");
                    end.failedAt = eng::Vec3(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
                    end.failedHop = e.at("failedHop").get<int>();
                }
                d.ends.push_back(end);
            }
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

}  // namespace

// Gives the level a process of its own, since MeasureLevel needs one that has not made an engine.
// It returns true only if the child exited with 0 and its JSON could be read.
bool MeasureLevelInChild(const DifficultyOptions& options, int index, bool keepEnds,
                         LevelDifficulty& d, int& levelCount, std::ostream& progress) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // Buffered text would be copied into the child by fork and could then be printed twice, so
    // everything is flushed first.
    std::fflush(stdout);
    std::fflush(stderr);
    progress << std::flush;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        int count = 0;
        LevelDifficulty m = MeasureLevel(options, index, count, progress);
        progress << std::flush;
        nlohmann::ordered_json j = ToJson(m);
        j["levelCount"] = count;
        if (keepEnds) j["ends"] = EndsJson(m.ends);
        const std::string line = j.dump() + "\n";
        size_t done = 0;
        // A write may take only part of the line or be interrupted by a signal, so it goes on from
        // the bytes already accepted.
        while (done < line.size()) {
            ssize_t w = write(fds[1], line.data() + done, line.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        // Leaves without running the exit handlers and static destructors inherited from the
        // parent. This skips stdio flushing too, hence the explicit flush of progress above.
        _exit(done == line.size() && count > 0 ? 0 : 1);
    }
    // A pipe reports its end only when every write end is closed, so the parent has to drop its
    // own before reading.
    close(fds[1]);
    // Reading comes before waiting: a line larger than the pipe's buffer blocks the child until
    // someone reads, and a parent already in waitpid would then wait forever.
    const std::string text = ReadToEnd(fds[0]);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && FromJson(text, d, levelCount);
}

namespace {

// Shows a dash for a level without clears, where the median of 0 would look like a measured value.
// The format is picked at run time, which fmt::runtime permits.
std::string Cell(double v, const char* format, bool any) {
    return any ? fmt::format(fmt::runtime(format), v) : std::string("-");
}

}  // namespace

std::vector<double> DifficultyPattern(uint32_t seed, int index, int trial,
                                      const std::vector<double>& replayTaps) {
    // Trial numbers below 2^20 and level indices below 4096 occupy separate bits under the seed,
    // so within those ranges no two patterns start from the same state.
    Draw draw((static_cast<uint64_t>(seed) << 32) ^ (static_cast<uint64_t>(index) << 20) ^
              static_cast<uint64_t>(trial));
    std::vector<double> taps;
    // Even trials follow the replay and odd ones make up a rhythm; without a replay, all of them
    // do the latter.
    if (!replayTaps.empty() && trial % 2 == 0) {
        // The replay's waits, each a quarter of a second early or late at most: the moment of
        // a tap is what the player gets wrong, so the error is per wait, not per clock time.
        double t = 0.0, prev = 0.0;
        for (double r : replayTaps) {
            // Errors add up along the run: replay taps at 1.0 and 2.0 s with draws of +0.2 and
            // -0.1 give 1.2 and 2.1 s.
            t += (r - prev) + draw.Range(-0.25, 0.25);
            prev = r;
            taps.push_back(std::max(t, taps.empty() ? 0.05 : taps.back() + 0.05));
            // Continues from the tap as placed, so one pushed back by the 0.05 s minimum also
            // delays those after it.
            t = taps.back();
        }
        return taps;
    }
    // A rhythm of its own: a steady beat of 0.5 to 3 s, each beat a fifth off at most.
    const double beat = draw.Range(0.5, 3.0);
    double t = draw.Range(0.3, 1.2);
    // The shortest step is 0.5 * 0.8 = 0.4 s, so the loop always ends, after 150 taps at most.
    while (t < 60.0) {
        taps.push_back(t);
        t += beat * draw.Range(0.8, 1.2);
    }
    return taps;
}

int Difficulty(const DifficultyOptions& options, std::ostream& out, std::ostream& progress) {
    if (options.trials < 1) {
        out << "difficulty: --trials " << options.trials << ": expected 1 or more\n";
        return 2;
    }
    if (!options.plot.empty()) {
        if (!IsDrawingPath(options.plot)) {
            out << "difficulty: --plot '" << options.plot << "': expected a .png or .svg file\n";
            return 2;
        }
        // Found out now, not after minutes of trials.
        if (std::string why; !CanWrite(options.plot, why)) {
            out << "difficulty: --plot: " << why << "\n";
            return 1;
        }
    }
    const Clock::time_point started = Clock::now();
    std::vector<LevelDifficulty> levels;
    int count = 0;
    int first = options.level >= 0 ? options.level : 0;
    // The list's length is unknown until the first child reports it, so the loop carries no bound
    // and the check at its end stops it.
    for (int index = first;; ++index) {
        LevelDifficulty d;
        int levelCount = 0;
        if (!MeasureLevelInChild(options, index, false, d, levelCount, progress)) {
            out << "difficulty: level list entry " << index << " could not be played\n";
            return 1;
        }
        count = levelCount;
        // A run over the whole list stops at the last entry, so this catches a requested level
        // past the end.
        if (index >= count) {
            out << fmt::format("difficulty: --level {}: the level list has {} entries (0 to {})\n",
                               index, count, count - 1);
            return 2;
        }
        levels.push_back(d);
        progress << fmt::format("[{:6.1f} s] level {}/{}: {} of {} runs cleared\n",
                                std::chrono::duration<double>(Clock::now() - started).count(),
                                index + 1, count, d.cleared, d.trials)
                 << std::flush;
        if (options.level >= 0 || index + 1 >= count) break;
    }

    std::vector<double> rates;
    for (const LevelDifficulty& d : levels) rates.push_back(d.clearRate());
    const bool wholeList = options.level < 0;
    // For a single level the verdict is empty and goes unreported, because rates[0] stands for
    // level 1 only when the whole list was played.
    CurveVerdict verdict = CheckCurve(rates, options.curve);

    if (options.json) {
        nlohmann::ordered_json j;
        j["seed"] = options.seed;
        j["trials"] = options.trials;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const LevelDifficulty& d : levels) list.push_back(ToJson(d));
        j["levels"] = list;
        if (wholeList) {
            nlohmann::ordered_json c;
            c["ok"] = verdict.ok;
            c["dips"] = verdict.dips;
            c["problems"] = verdict.problems;
            j["curve"] = c;
        }
        out << j.dump() << "\n";
    } else {
        out << fmt::format("difficulty, {} runs per level, seed {}\n", options.trials, options.seed);
        out << "level  entry  clear rate  median taps  median time  from 1st tap  patterns\n";
        for (const LevelDifficulty& d : levels) {
            const bool any = d.cleared > 0;
            out << fmt::format("{:>5}  {:>5}  {:>9.0f}%  {:>11}  {:>11}  {:>12}  {}\n", d.index + 1, d.index,
                               d.clearRate() * 100.0, Cell(d.medianTaps, "{:.1f}", any),
                               Cell(d.medianTime, "{:.2f} s", any), Cell(d.medianPlayTime, "{:.2f} s", any),
                               d.replay ? "replay and random" : "random");
        }
        if (wholeList && !verdict.dips.empty()) {
            out << "dips (easier than the level before):";
            for (int l : verdict.dips) out << " " << l;
            out << "\n";
        }
    }
    if (!options.plot.empty()) {
        PlotInput plot;
        plot.levels = levels;
        plot.rule = options.curve;
        plot.trials = options.trials;
        plot.seed = options.seed;
        plot.wholeList = wholeList;
        // Written before the curve check, so a broken curve still leaves its picture behind.
        if (std::string why; !WriteDrawing(PlotDifficulty(plot), options.plot, why)) {
            out << "difficulty: --plot: " << why << "\n";
            return 1;
        }
        progress << "plot: " << options.plot << "\n";
    }
    if (options.checkCurve) {
        if (!wholeList) {
            out << "difficulty: --check-curve needs every level (leave out --level)\n";
            return 2;
        }
        // With --json the object stays alone on stdout; the verdict goes with the progress.
        std::ostream& say = options.json ? progress : out;
        if (!verdict.ok) {
            for (const std::string& p : verdict.problems) say << "difficulty: curve broken: " << p << "\n";
            return 1;
        }
        say << "curve: ok\n";
    }
    return 0;
}

}  // namespace tools
