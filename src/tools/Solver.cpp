/*
 * Searches depth first for tap frames that finish a level. Each node is a hold; the search replays
 * the taps so far plus one more at many moments, merges neighbouring moments that end alike into
 * windows, and recurses into the best landings. The trials go to the runner, which plays them in
 * forked processes and reports events by frame. Solve then plays the taps found to the last panel,
 * saves them as a replay and plays that back in a new process before it reports success. One
 * deadline, counted from the entry to Solve, bounds the search but not those closing checks.
 */
#include "tools/Solver.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/HeadlessAttempt.h"
#include "app/Session.h"
#include "render/Screen.h"
#include "tools/PlayBack.h"
#include "tools/TrialRunner.h"

namespace tools {

namespace {

using Clock = std::chrono::steady_clock;

/// Where a hop from a hold ends.
struct Outcome {
    // Unknown covers a trial that did not run as well as one in which nothing happened between the
    // tap and the frame limit. Same is a landing back on the piece the hop left.
    enum class Kind { Unknown, Finish, Fail, Same, Piece };
    Kind kind = Kind::Unknown;
    std::string piece;
    int64_t holdFrame = 0;  ///< the frame of the new hold (Piece)
    int coins = 0;          ///< the coin counter at that moment
    // The landing frame and the coins are left out on purpose: neighbouring taps land a few frames
    // apart, and comparing those would split one window into many.
    bool operator==(const Outcome& o) const { return kind == o.kind && piece == o.piece; }
};

/// A run of neighbouring tap moments with the same outcome.
struct Window {
    Outcome outcome;
    // Both ends are inclusive and index the sampled moments, not frames: samples 4 to 6 are three
    // moments that span four frames.
    size_t first = 0, last = 0;  ///< sample indices
    size_t samples() const { return last - first + 1; }
};

// A hold reached by the search. The taps are the whole list from the start, since each trial
// replays from there; the next tap is looked for after holdFrame. The visited set belongs to this
// path alone, so a piece given up on one branch can still be used on another.
struct Node {
    std::vector<int64_t> taps;
    int64_t holdFrame = 0;
    std::string piece;
    std::set<std::string> visited;
};

// Takes the first event after the tap as the result of the hop. With a tap at frame 50, a Stick at
// 40 is the hold being left and is passed over, and a Stick at 95 on another piece gives Piece
// with holdFrame 95.
Outcome OutcomeOf(const TrialResult& r, int64_t tap, const std::string& from) {
    Outcome o;
    if (!r.ran) return o;
    o.coins = r.report.coins;
    for (const TrialEvent& e : r.events) {
        if (e.kind == TrialEvent::Kind::Fail) {
            o.kind = Outcome::Kind::Fail;  // before the tap too: killed while hanging
            return o;
        }
        // An event on the tap's own frame still belongs to the hold before it, hence "or equal".
        if (e.frame <= tap) continue;
        if (e.kind == TrialEvent::Kind::Finish) {
            o.kind = Outcome::Kind::Finish;
        } else {
            o.kind = e.piece == from ? Outcome::Kind::Same : Outcome::Kind::Piece;
            o.piece = e.piece;
            o.holdFrame = e.frame;
        }
        return o;
    }
    // Nothing followed the tap within the trial's frames, so the kind stays Unknown, which Expand
    // never follows.
    return o;
}

/// Windows of at least this many samples (every other frame) leave a tenth of a second.
constexpr size_t kSafeSamples = 3;

// Holds what one search shares: the runner, the options, the deadline and the progress stream. Run
// and WindowsAfter are the two ways in, and both rest on Windows for the sampling.
class Search {
public:
    // The deadline counts from `started`, which Solve takes before it builds the runner, so the
    // time to bring the level up is part of the budget.
    Search(TrialRunner& runner, const SolveOptions& options, Clock::time_point started,
           std::ostream& progress)
        : runner_(runner), options_(options), started_(started),
          deadline_(started + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(options.budget))),
          progress_(progress) {}

    // Plays the level without taps to learn the root hold, then expands it. `taps` is written only
    // when a finish was found.
    bool Run(std::vector<int64_t>& taps) {
        Trial first;
        // Long enough for every ragdoll on the course to take its start piece.
        first.until = Trial::Until::LevelEnd;
        first.maxFrames = 240;
        std::vector<TrialResult> r = runner_.Run({first}, deadline_);
        Node root;
        // Every ragdoll's start piece is held (a level of several takes turns from the first).
        for (const TrialEvent& e : r.front().events)
            if (e.kind == TrialEvent::Kind::Stick) {
                // The first Stick that names a piece fixes the root. One without a name leaves
                // root.piece empty, so the next event overwrites the frame too.
                if (root.piece.empty()) {
                    root.holdFrame = e.frame;
                    root.piece = e.piece;
                }
                if (!e.piece.empty()) root.visited.insert(e.piece);
            }
        return Expand(root, 0, taps);
    }

    bool timedOut() const { return Clock::now() >= deadline_; }

    /// The windows of the hop after `taps`, from where the last of them lands (or the start);
    /// false when the taps end in the finish or a failure, or never land.
    bool WindowsAfter(const std::vector<int64_t>& taps, std::ostream& out) {
        Node node;
        node.taps = taps;
        Trial t;
        t.taps = taps;
        // Without taps there is no last tap to wait for, so the run goes on to the level's end or
        // the frame limit; with taps it may stop at the first outcome after the last one.
        t.until = taps.empty() ? Trial::Until::LevelEnd : Trial::Until::Outcome;
        t.maxFrames = (taps.empty() ? 0 : taps.back()) + static_cast<int64_t>(3.0 / runner_.frameDelta());
        std::vector<TrialResult> r = runner_.Run({t}, deadline_);
        if (r.empty() || !r.front().ran) return false;
        // Walks to the first landing after the last tap. A finish or a failure met on the way
        // leaves no hold to measure from, so the answer is false.
        for (const TrialEvent& e : r.front().events) {
            if (e.kind != TrialEvent::Kind::Stick) return false;
            if (!taps.empty() && e.frame <= taps.back()) continue;
            node.holdFrame = e.frame;
            node.piece = e.piece;
            break;
        }
        if (node.piece.empty()) return false;
        std::vector<int64_t> moments;
        std::vector<Outcome> outcomes;
        std::vector<Window> windows = Windows(node, moments, outcomes);
        out << fmt::format("hold {} at {:.3f} s\n", node.piece, Seconds(node.holdFrame));
        for (const Window& w : windows) {
            const char* kind = "unknown";
            switch (w.outcome.kind) {
                case Outcome::Kind::Finish: kind = "finish"; break;
                case Outcome::Kind::Fail: kind = "fail"; break;
                case Outcome::Kind::Same: kind = "same"; break;
                case Outcome::Kind::Piece: kind = "piece"; break;
                case Outcome::Kind::Unknown: break;
            }
            // Each line has the same six columns for a tool to split: the word "window", first and
            // last tap time, kind, piece and coins. The dash keeps the piece column filled for a
            // finish or a failure, and the coins are those of the moment Pick would tap.
            out << fmt::format("window {:.3f} {:.3f} {} {} {}\n", Seconds(moments[w.first]),
                               Seconds(moments[w.last]), kind,
                               w.outcome.piece.empty() ? "-" : w.outcome.piece,
                               outcomes[Pick(w)].coins);
        }
        return true;
    }

private:
    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }
    float Seconds(int64_t frame) const { return static_cast<float>(frame) * runner_.frameDelta(); }

    // Infinity puts a piece of unknown position last. In a level without a finish every distance
    // is infinite, so all compare equal and the later sort keys decide.
    double DistanceToFinish(const std::string& piece) const {
        const LevelLayout& l = runner_.layout();
        auto it = l.pieces.find(piece);
        if (!l.hasFinish || it == l.pieces.end()) return std::numeric_limits<double>::infinity();
        return static_cast<double>(glm::length(it->second - l.finish));
    }

    /// Where a piece stands in the course's order (past the end when it is not on it).
    size_t CourseIndex(const std::string& piece) const {
        const auto& c = runner_.layout().course;
        return static_cast<size_t>(std::find(c.begin(), c.end(), piece) - c.begin());
    }

    /// The tap moment of a window: its middle, but no further than half a second from its
    /// start, which is margin enough on both sides and keeps long waits out of the replays.
    size_t Pick(const Window& w) const {
        // Samples lie two frames apart, hence the factor 2. At 0.02 s per frame the margin is 12
        // samples: a window of samples 0 to 9 is tapped at 4, one of 0 to 99 at 12 rather than 49.
        const size_t margin = static_cast<size_t>(0.5 / (2.0 * runner_.frameDelta()));
        return w.first + std::min((w.last - w.first) / 2, margin);
    }

    /// Tries every other frame of the wait after the node's hold.
    std::vector<Window> Windows(const Node& node, std::vector<int64_t>& moments,
                                std::vector<Outcome>& outcomes) {
        // At least one frame, so that a tiny maxWait still yields one trial. A wait of 6 s at 0.02
        // s per frame is 300 frames, which at every other frame makes 150 trials.
        const int64_t wait =
            std::max<int64_t>(1, static_cast<int64_t>(options_.maxWait / runner_.frameDelta()));
        // A hop ends within the flight limit of two seconds: a little more covers the landing.
        const int64_t flight = static_cast<int64_t>(2.5 / runner_.frameDelta());
        std::vector<Trial> trials;
        // Starts one frame after the hold, because a tap must come later than the landing it
        // leaves from.
        for (int64_t c = node.holdFrame + 1; c <= node.holdFrame + wait; c += 2) {
            Trial t;
            t.taps = node.taps;
            t.taps.push_back(c);
            t.maxFrames = c + flight;
            moments.push_back(c);
            trials.push_back(std::move(t));
        }
        // Results come back in the order of the trials, so sample i means the same in moments,
        // outcomes and windows. Trials cut off by the deadline come back as not run and turn into
        // Unknown.
        std::vector<TrialResult> results = runner_.Run(trials, deadline_);
        for (size_t i = 0; i < results.size(); ++i)
            outcomes.push_back(OutcomeOf(results[i], moments[i], node.piece));
        std::vector<Window> windows;
        for (size_t i = 0; i < outcomes.size(); ++i) {
            // Only neighbours merge. The outcomes A, A, fail, A give three windows, 0-1, 2-2 and
            // 3-3, so the two stretches that reach A stay apart and a tap in the middle of one
            // never falls on the failure.
            if (!windows.empty() && windows.back().outcome == outcomes[i] && windows.back().last + 1 == i)
                windows.back().last = i;
            else
                windows.push_back({outcomes[i], i, i});
        }
        return windows;
    }

    // One step of the depth-first search: sample the hold, stop at a finish if some tap reaches
    // one, else try the landings in order of promise. Returns true with the full tap list in
    // `out`; on false `out` is untouched. The depth limit caps a chain of hops.
    bool Expand(const Node& node, int depth, std::vector<int64_t>& out) {
        if (timedOut() || depth > 60) return false;
        std::vector<int64_t> moments;
        std::vector<Outcome> outcomes;
        std::vector<Window> windows = Windows(node, moments, outcomes);
        // Past the deadline some samples are Unknown only because they were never played, so these
        // windows must not be judged.
        if (timedOut()) return false;

        auto wider = [](const Window& a, const Window& b) { return a.samples() > b.samples(); };
        std::vector<Window> finishes, onward;
        for (const Window& w : windows) {
            if (w.outcome.kind == Outcome::Kind::Finish) finishes.push_back(w);
            // Leaving out pieces already held on this path keeps the search from hopping in
            // circles.
            if (w.outcome.kind == Outcome::Kind::Piece && !node.visited.count(w.outcome.piece))
                onward.push_back(w);
        }
        if (!finishes.empty()) {
            // The widest finish comes first and is the default choice, since it leaves the most
            // room for a tap that is slightly off.
            std::stable_sort(finishes.begin(), finishes.end(), wider);
            size_t best = 0;
            int bestBonus = 0;
            if (runner_.layout().hasBonus && finishes.size() > 1) {
                // Played to the end, the finishes may land on different steps: take the highest.
                std::vector<Trial> ends;
                // At most eight full runs, taken from the widest windows. Entry i of `ends`
                // belongs to finishes[i], which the loop over the results relies on.
                for (size_t i = 0; i < finishes.size() && i < 8; ++i) {
                    Trial t;
                    t.taps = node.taps;
                    t.taps.push_back(moments[Pick(finishes[i])]);
                    t.until = Trial::Until::PanelShown;
                    t.maxFrames = t.taps.back() + static_cast<int64_t>(8.0 / runner_.frameDelta());
                    ends.push_back(std::move(t));
                }
                std::vector<TrialResult> played = runner_.Run(ends, deadline_);
                // Only a strictly higher step replaces the choice, so on a tie the wider window
                // stays, and a run that did not complete changes nothing.
                for (size_t i = 0; i < played.size(); ++i)
                    if (played[i].completed && played[i].report.bonusIndex > bestBonus) {
                        bestBonus = played[i].report.bonusIndex;
                        best = i;
                    }
            }
            const Window& w = finishes[best];
            const int64_t tap = moments[Pick(w)];
            progress_ << fmt::format("[{:6.1f} s] tap {} at {:.3f} s (window {:.2f}-{:.2f} s) reaches "
                                     "the finish; {} runs\n",
                                     Elapsed(), node.taps.size() + 1, Seconds(tap),
                                     Seconds(moments[w.first]), Seconds(moments[w.last]),
                                     runner_.runs())
                      << std::flush;
            out = node.taps;
            out.push_back(tap);
            return true;
        }
        // Nearest to the finish first; then, among windows wide enough to be safe, the one that
        // picked up more coins (they lift a bonus finale), then the widest; two windows at
        // most per piece.
        if (options_.inOrder) {
            // The course in order: the lowest piece not yet held, in its earliest safe window.
            const size_t safe = static_cast<size_t>(0.3 / (2.0 * runner_.frameDelta()));
            // Pieces that are not on the course share the index past its end and come last. Width
            // only orders windows of the same index, so a narrow window on the next piece still
            // goes before a wide one further on. At 0.02 s per frame `safe` is 7 samples.
            std::stable_sort(onward.begin(), onward.end(), [&](const Window& a, const Window& b) {
                const size_t ia = CourseIndex(a.outcome.piece), ib = CourseIndex(b.outcome.piece);
                if (ia != ib) return ia < ib;
                const bool safeA = a.samples() >= safe, safeB = b.samples() >= safe;
                if (safeA != safeB) return safeA;
                return a.first < b.first;
            });
        } else
        std::stable_sort(onward.begin(), onward.end(), [&](const Window& a, const Window& b) {
            double da = DistanceToFinish(a.outcome.piece), db = DistanceToFinish(b.outcome.piece);
            if (da != db) return da < db;
            const bool safeA = a.samples() >= kSafeSamples, safeB = b.samples() >= kSafeSamples;
            if (safeA != safeB) return safeA;
            // Coins are compared at the moment that would really be tapped, as they can differ
            // within a window.
            const int ca = outcomes[Pick(a)].coins, cb = outcomes[Pick(b)].coins;
            if (ca != cb) return ca > cb;
            return a.samples() > b.samples();
        });
        // Counts the windows tried per piece at this node. As the list is sorted, the two that
        // pass are the piece's best two by the order above; a third is skipped even if both
        // failed.
        std::map<std::string, int> tries;
        for (const Window& w : onward) {
            if (++tries[w.outcome.piece] > 2) continue;
            const size_t mid = Pick(w);
            Node child;
            child.taps = node.taps;
            child.taps.push_back(moments[mid]);
            // The landing frame comes from the same sample as the tap. Another sample of the
            // window may land on a different frame, and the child's tap moments would then start
            // at the wrong place.
            child.holdFrame = outcomes[mid].holdFrame;
            child.piece = w.outcome.piece;
            child.visited = node.visited;
            child.visited.insert(child.piece);
            progress_ << fmt::format("[{:6.1f} s] tap {} at {:.3f} s (window {:.2f}-{:.2f} s) -> {}; "
                                     "{} runs\n",
                                     Elapsed(), child.taps.size(), Seconds(moments[mid]),
                                     Seconds(moments[w.first]), Seconds(moments[w.last]),
                                     child.piece, runner_.runs())
                      << std::flush;
            if (Expand(child, depth + 1, out)) return true;
            // Out of time is not a dead end, so it returns before the message about backing up.
            if (timedOut()) return false;
            progress_ << fmt::format("[{:6.1f} s] no way on from {}; backing up\n", Elapsed(),
                                     child.piece)
                      << std::flush;
        }
        return false;
    }

    TrialRunner& runner_;
    // Kept as a reference: the caller's options must outlive the search.
    const SolveOptions& options_;
    Clock::time_point started_, deadline_;
    std::ostream& progress_;
};

}  // namespace

// Joins the times with commas and no spaces, three decimals each: frames 50 and 131 at 0.02 s per
// frame give "1.000,2.620". An empty list gives an empty string.
std::string TapTimesText(const std::vector<int64_t>& frames, float frameDelta) {
    std::string s;
    for (int64_t f : frames) {
        if (!s.empty()) s += ",";
        s += fmt::format("{:.3f}", static_cast<double>(f) * static_cast<double>(frameDelta));
    }
    return s;
}

// Checks the options, starts the level once, then either prints the windows of one hop or
// searches, verifies and saves. The replay is written only after the taps completed the level in a
// full run.
int Solve(const SolveOptions& options, std::ostream& out, std::ostream& progress) {
    const Clock::time_point started = Clock::now();
    if (options.level < 0) {
        out << "solve: --level " << options.level << ": expected a level list entry, from 0\n";
        return 2;
    }
    // Written as a negation so that a NaN budget is refused too.
    if (!(options.budget > 0.0)) {
        out << "solve: --budget " << options.budget << ": expected seconds above 0\n";
        return 2;
    }
    TrialRunner runner(options.level, options.seed, options.jobs, options.assetRoot);
    if (!runner.ready()) {
        out << "solve: level " << options.level << " did not start (see the log above)\n";
        return 1;
    }
    const int count = runner.layout().levelCount;
    // The number of levels is known only once the game has started, so this check has to follow
    // the runner's.
    if (options.level >= count) {
        out << fmt::format("solve: --level {}: the level list has {} entries (0 to {})\n",
                           options.level, count, count - 1);
        return 2;
    }
    // Messages and the default file name count from 1: list entry 4 is shown as level 5 and saved
    // as level05.replay.json.
    const int shown = options.level + 1;
    progress << fmt::format("solving level {} (list entry {}) on {} cores, budget {:.0f} s\n", shown,
                            options.level, runner.jobs(), options.budget)
             << std::flush;

    Search search(runner, options, started, progress);
    if (options.windowsOnly) {
        std::vector<int64_t> after;
        // Adding a half rounds to the nearest frame, as times typed with three decimals seldom hit
        // one exactly: 1.019 s at 0.02 s per frame is 50.95 and becomes frame 51, where plain
        // truncation would give 50.
        for (double t : options.after) after.push_back(static_cast<int64_t>(t / runner.frameDelta() + 0.5));
        if (!search.WindowsAfter(after, out)) {
            out << "solve: the taps given do not leave the ragdoll holding on a piece\n";
            return 1;
        }
        return 0;
    }
    std::vector<int64_t> taps;
    const bool found = search.Run(taps);
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    if (!found) {
        // A false result has two meanings, told apart by the clock: time ran out, or each branch
        // the search allows was followed to its end. The advice to the user differs accordingly.
        if (search.timedOut())
            out << fmt::format("solve: no run completed level {} within the budget of {:g} s ({} runs); "
                               "try a larger --budget\n",
                               shown, options.budget, runner.runs());
        else
            out << fmt::format("solve: no tap times complete level {}: every landing within {:.1f} s "
                               "of a hold was tried ({} runs in {:.1f} s); try a larger --max-wait\n",
                               shown, options.maxWait, runner.runs(), elapsed);
        return 1;
    }

    // The whole attempt, to its last panel: time, coins and bonus as the report gives them.
    Trial full;
    full.taps = taps;
    full.until = Trial::Until::PanelShown;
    full.maxFrames = 7200;
    // The search deadline no longer applies, so a solution found in the last second is still
    // verified; maxFrames alone bounds this run.
    TrialResult end = runner.Run({full}, Clock::time_point::max()).front();
    if (!end.completed) {
        out << "solve: the taps found do not complete level " << shown << " when played to the end\n";
        return 1;
    }

    app::Replay replay;
    replay.level = options.level;
    replay.failedLevel = -1;
    replay.lastLevel = 0;
    replay.seed = options.seed;
    replay.frameDelta = runner.frameDelta();
    const eng::render::ScreenSize screen = eng::render::Screen();
    replay.input = app::TapFrameScript(taps, screen.width, screen.height);
    // The length is the number of frames played until the last panel, not the frame of the last
    // tap, so it covers the flight and the finish after it.
    replay.input.length = end.frames;
    const std::string path =
        options.out.empty() ? fmt::format("level{:02d}.replay.json", shown) : options.out;
    std::string error;
    if (!replay.Save(path, error)) {
        out << "solve: " << error << "\n";
        return 1;
    }
    app::RunReport played;
    // Two checks in one: the process has to run and print a report, and that report has to say
    // completed. `error` is empty when only the second fails, which the message allows for.
    if (!PlayBack(options.self, path, options.assetRoot, played, error) || !played.completed) {
        out << "solve: the replay written to " << path << " does not complete level " << shown
            << " when played back" << (error.empty() ? "" : ": " + error) << "\n";
        return 1;
    }

    out << fmt::format("level {} (list entry {}) solved in {:.1f} s, {} runs\n", shown,
                       options.level, elapsed, runner.runs());
    out << "taps: " << TapTimesText(taps, runner.frameDelta()) << "\n";
    // These figures come from the replay's own playback, not from the forked trial, so they
    // describe the file just written.
    out << fmt::format("time: {:.2f} s  coins: {}  bonus index: {}\n", played.time, played.coins,
                       played.bonusIndex);
    out << "replay: " << path << " (played back: completes)\n";
    return 0;
}

}  // namespace tools
