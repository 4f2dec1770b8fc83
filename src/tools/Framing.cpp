/*
 * Turns a folder of replays and a list of screen sizes into a table of camera faults and an exit
 * code. Framing builds one Run for each pair of replay and size, lets worker threads fill the runs
 * through PlayBack, and joins them before it reads a result. The runs keep the order they were
 * built in, grouped by replay, and the table depends on that layout. The table goes to `out`; bad
 * options, progress and the worded faults go to `progress`.
 */
#include "tools/Framing.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>

#include "app/Application.h"
#include "app/Session.h"
#include "tools/PlayBack.h"

namespace tools {

namespace {

constexpr int kMaxSide = 32768;

struct Run {
    std::string replay;
    int level = 0;  ///< the replay's level list entry
    ScreenSizeOption size;
    bool played = false;
    std::string error;
    app::RunReport report;
};

std::string SizeText(const ScreenSizeOption& s) { return fmt::format("{}x{}", s.width, s.height); }

/// "1 blind hop", "3 blind hops".
std::string Count(int64_t n, const char* one, const char* many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
}

// Looks at the counts alone, so Framing tests `played` and `completed` as well: a run that stopped
// early may have counted nothing wrong.
bool Clean(const app::FramingReport& f) {
    return f.outOfViewFrames == 0 && f.blindHops == 0 && f.runnersOutOfViewFrames == 0;
}

/// What is wrong with one run, in words; empty when nothing is.
std::string Fault(const Run& r) {
    // The order matters: a run that was not played has no figures, and an unfinished one has
    // measured only part of its level, so either is reported in place of the counts.
    if (!r.played) return "could not be played: " + r.error;
    if (!r.report.completed) return "the replay did not finish its level";
    std::vector<std::string> parts;
    const app::FramingReport& f = r.report.framing;
    if (f.outOfViewFrames > 0)
        parts.push_back(Count(f.outOfViewFrames, "frame", "frames") + " with the head out of view");
    if (f.blindHops > 0) {
        std::string targets;
        for (const std::string& t : f.blindHopTargets) targets += (targets.empty() ? "" : ", ") + t;
        parts.push_back(fmt::format("{} ({})", Count(f.blindHops, "blind hop", "blind hops"), targets));
    }
    if (f.runnersOutOfViewFrames > 0)
        parts.push_back(Count(f.runnersOutOfViewFrames, "frame", "frames") + " with a rival out of view");
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
    return text;
}

}  // namespace

// Splits at the first 'x', so in "1x2x3" the second side is "2x3" and fails the digit test.
// `out.width` may already be set when the height is refused, so use `out` only on true.
bool ParseScreenSize(const std::string& text, ScreenSizeOption& out) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto side = [](const std::string& s, int& v) {
        // The limit of five digits keeps std::stoi within int, so it cannot throw; 99999 gets
        // through here and is refused by the range below.
        if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        v = std::stoi(s);
        return v >= 1 && v <= kMaxSide;
    };
    return side(text.substr(0, x), out.width) && side(text.substr(x + 1), out.height);
}

int Framing(const FramingOptions& options, std::ostream& out, std::ostream& progress) {
    namespace fs = std::filesystem;
    std::vector<ScreenSizeOption> sizes;
    const std::vector<std::string> asked =
        options.sizes.empty() ? std::vector<std::string>{"540x960", "1080x2400", "1920x1080"}
                              : options.sizes;
    for (const std::string& text : asked) {
        ScreenSizeOption s;
        if (!ParseScreenSize(text, s)) {
            progress << "magnethop: framing: --sizes " << text
                     << ": expected WIDTHxHEIGHT, e.g. 1080x2400\n";
            return 2;
        }
        sizes.push_back(s);
    }
    const std::string root = options.assetRoot.empty() ? app::DefaultAssetRoot() : options.assetRoot;
    const std::string folder = options.replays.empty() ? root + "/levels/replays" : options.replays;
    std::vector<std::pair<std::string, int>> replays;  // file, level list entry
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || !name.ends_with(".replay.json")) continue;
        app::Replay r;
        std::string error;
        // A replay that does not load ends the whole measurement, even when `level` asks for
        // another entry, because a replay's entry is known only after loading.
        if (!r.Load(e.path().string(), error)) {
            progress << "magnethop: framing: " << error << "\n";
            return 1;
        }
        if (options.level < 0 || r.level == options.level) replays.emplace_back(e.path().string(), r.level);
    }
    // A folder that cannot be opened sets `ec` and yields no entries, so this test comes before
    // the one for an empty list to give the right reason.
    if (ec) {
        progress << "magnethop: framing: " << folder << ": no such folder\n";
        return 1;
    }
    if (replays.empty()) {
        progress << "magnethop: framing: no replay "
                 << (options.level < 0 ? std::string("in ")
                                       : fmt::format("of level list entry {} in ", options.level))
                 << folder << "\n";
        return 1;
    }
    // By level entry first, then by path: directory order is unspecified, and the pair's own
    // ordering would compare the file first.
    std::sort(replays.begin(), replays.end(),
              [](const auto& a, const auto& b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });

    std::vector<Run> runs;
    for (const auto& [file, level] : replays)
        for (const ScreenSizeOption& s : sizes) {
            Run run;
            run.replay = file;
            run.level = level;
            run.size = s;
            runs.push_back(std::move(run));
        }
    // hardware_concurrency may return 0 when the count is unknown; the max makes that one job.
    const int jobs = options.jobs > 0 ? options.jobs
                                      : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    progress << fmt::format("framing: {} replays at {} screen sizes, {} runs at once\n",
                            replays.size(), sizes.size(), jobs);
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex mutex;
    auto worker = [&] {
        // `next++` hands each index to one worker, and `runs` no longer changes size, so a worker
        // fills its own Run without a lock. With 3 runs and 2 workers, 0, 1 and 2 are taken once
        // each, and the values 3 and 4 end the two loops.
        for (size_t i = next++; i < runs.size(); i = next++) {
            Run& r = runs[i];
            r.played = PlayBack(options.self, r.replay, options.assetRoot, r.report, r.error,
                                {"--width", std::to_string(r.size.width), "--height",
                                 std::to_string(r.size.height)});
            // The lock keeps progress lines whole and, as `done` is raised under it, their numbers
            // in rising order.
            std::lock_guard<std::mutex> lock(mutex);
            const size_t finished = ++done;
            if (finished % 10 == 0 || finished == runs.size())
                progress << fmt::format("framing: {}/{} runs\n", finished, runs.size());
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < std::min<int>(jobs, static_cast<int>(runs.size())); ++j) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    // One row a replay: out-of-view frames / blind hops / rivals-out-of-view frames per size.
    out << "level  replay";
    for (const ScreenSizeOption& s : sizes) out << fmt::format("  {:>14}", SizeText(s));
    out << "   (head out of view / blind hops / rival out of view)\n";
    std::vector<std::string> faults;
    // Steps one replay at a time: with 3 sizes, runs[3] to runs[5] belong to the second row, and
    // `i + k` follows the order of the headings.
    for (size_t i = 0; i < runs.size(); i += sizes.size()) {
        out << fmt::format("{:>5}  {:<6}", runs[i].level + 1,
                           fs::path(runs[i].replay).filename().string().substr(0, 7));
        for (size_t k = 0; k < sizes.size(); ++k) {
            const Run& r = runs[i + k];
            const app::FramingReport& f = r.report.framing;
            out << fmt::format("  {:>14}", r.played ? fmt::format("{}/{}/{}", f.outOfViewFrames,
                                                                   f.blindHops, f.runnersOutOfViewFrames)
                                                    : "-");
            // An unfinished run still shows its figures in the table, but is a fault even at
            // 0/0/0.
            if (!r.played || !r.report.completed || !Clean(f))
                faults.push_back(fmt::format("level {} at {} ({}): {}", r.level + 1, SizeText(r.size),
                                             fs::path(r.replay).filename().string(), Fault(r)));
        }
        out << "\n";
    }
    for (const std::string& f : faults) progress << "magnethop: framing: " << f << "\n";
    if (!faults.empty()) return 1;
    out << fmt::format("framing: every level in view at every size ({} runs)\n", runs.size());
    return 0;
}

}  // namespace tools
