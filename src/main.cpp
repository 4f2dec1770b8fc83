// magnethop: plays the game. --headless runs it without window, GPU or sound for tests and
// tools; `magnethop check` validates every content file; `magnethop solve`, `magnethop
// difficulty` and `magnethop map` are the level tools (desktop builds).
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>

#include "app/Application.h"
#include "app/CameraCheck.h"
#include "app/GameTypes.h"
#include "app/OutOfMemory.h"
#include "app/Session.h"
#include "app/Soak.h"
#include "content/Content.h"
#include "render/ImageDecode.h"
#if MH_LEVEL_TOOLS
#include "tools/CourseMap.h"
#include "tools/Difficulty.h"
#include "tools/Framing.h"
#include "tools/Solver.h"

namespace {

/// This binary, for the tools that run it again.
std::string SelfPath(const char* argv0) {
    // The error_code overload reports failure through ec instead of throwing, so a system without
    // /proc, or one where the link can't be read, takes the fallback below.
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The link names the running binary by full path. argv0 is only what the caller typed and may
    // be relative, so it holds only as long as the working directory stays the same.
    return ec ? std::string(argv0) : self.string();
}

}  // namespace
#endif

namespace {
/// Larger than any real screen, so pixel arithmetic on the size stays far from overflow.
constexpr int kMaxScreenSide = 32768;
/// Runs at once for the level tools: more than any machine has cores.
constexpr int kMaxJobs = 4096;
/// Counts and level numbers the command line takes (they are 32-bit in the game).
constexpr int kMaxCount = std::numeric_limits<int32_t>::max();
}  // namespace

namespace {

// Declares every option, parses once, then hands over to the first subcommand found on the line,
// or to the game if there is none. The return value is the process's exit code: 2 for a misused
// command line, 1 for failed checks, otherwise whatever the chosen tool or app::Run returns.
// Exceptions other than parse errors pass through to main.
int Main(int argc, char** argv) {
    CLI::App cli{"Magnet Hop: swing a magnet ragdoll from piece to piece to the finish."};
    // Each add_option and add_flag below keeps a reference to its target and writes to it during
    // cli.parse, so these structs and strings must stay in scope until then. An option left off
    // leaves its target at the default.
    app::Options options;
    cli.add_flag("--headless", options.headless,
                 "Run without window, GPU or sound, at a fixed frame step, as fast as possible");
    cli.add_flag("--offscreen", options.offscreen, "Render without a display (for screenshots)");
    cli.add_flag("--fullscreen", options.fullscreen, "Open a full-screen window");
    cli.add_flag("--gles", options.gles, "Render on an OpenGL ES 3.0 context");
    // The range refuses negative counts while parsing; 0 is accepted.
    cli.add_option("--frames", options.frames, "Stop after this many frames")
        ->check(CLI::Range(int64_t(0), std::numeric_limits<int64_t>::max()));
    cli.add_option("--seed", options.seed, "Random seed");
    // capture_default_str copies the current value into the help text, so a default changed after
    // this call would not show up there.
    cli.add_option("--scene", options.scene, "Scene to open first")->capture_default_str();
    cli.add_option("--prefs", options.prefsPath,
                   "Preference file (default: the player's own in a plain game, memory in the "
                   "developer modes)");
    cli.add_option("--analytics", options.analyticsPath,
                   "Analytics record (default: the player's own in a plain game, memory in the "
                   "developer modes)");
    cli.add_option("--assets", options.assetRoot, "Asset folder (default: the shipped assets)");
    cli.add_option("--shader-cache", options.shaderCache,
                   "Folder that keeps compiled shaders between runs (default: "
                   "$XDG_CACHE_HOME/magnethop/shaders; none: keep none)");
    cli.add_option("--screenshot", options.screenshot,
                   "Write the last frame as PNG (offscreen unless a window is open)");
    // At the upper limit of both sides the screen has 32768 x 32768 = 1,073,741,824 pixels, which
    // still fits a signed 32-bit integer.
    cli.add_option("--width", options.width, "Screen width in pixels")
        ->check(CLI::Range(1, kMaxScreenSide));
    cli.add_option("--height", options.height, "Screen height in pixels")
        ->check(CLI::Range(1, kMaxScreenSide));

    cli.add_option("--level", options.level, "Set the level counter (levels completed) at start")
        ->check(CLI::Range(0, kMaxCount));
    // Kept as text here and split by app::ParseTapTimes after the subcommands have had their turn,
    // so a malformed list is reported only when the game itself is to run.
    std::string taps;
    cli.add_option("--taps", taps, "Tap at these times (seconds from the start of Main), e.g. 0.5,1.8");
    cli.add_option("--replay", options.replayPath, "Play a recorded run (level, seed and input)");
    cli.add_option("--record", options.recordPath, "Record the run into a replay file");
    cli.add_flag("--watch", options.watch,
                 "Reload the level whenever a file under the asset folder changes (F5 does it by hand)");
    cli.add_option("--replay-all", options.replayAllDir,
                   "Play every *.replay.json of a folder, by name, in one process");
    cli.add_option("--repeat", options.repeat,
                   "Play the attempt (or every replay of --replay-all) this many times in one "
                   "process, reloading through the game")
        ->check(CLI::Range(1, kMaxCount));
    // Stays empty unless --report is given. IsMember refuses every word but json, so the
    // comparison further down needs no error branch.
    std::string report;
    cli.add_option("--report", report, "Print a summary of the level attempt at the end (json)")
        ->check(CLI::IsMember({"json"}));

    cli.add_option("--frame-times", options.frameTimesPath,
                   "Write each frame's CPU time to this file at the end (attempt, frame, ms a line)");

    cli.add_option("--inspect", options.inspect,
                   "Open the inspector (F4) on the object at this path, e.g. Ragdoll/Head (window only)");

    // The subcommand has its own --assets, separate from options.assetRoot: a folder for the check
    // has to be named after the word check.
    std::string checkRoot;
    CLI::App* check = cli.add_subcommand("check", "Validate every scene, prefab and level");
    check->add_option("--assets", checkRoot, "Asset folder (default: the shipped assets)");

    app::SoakOptions soak;
    // cli owns the returned subcommand; the pointer is kept to ask parsed() later. No subcommand
    // is marked as required, which is what lets a bare magnethop start the game.
    CLI::App* soakCommand = cli.add_subcommand(
        "soak", "Play many attempts in one process and watch for stuck attempts and memory growth");
    soakCommand->add_option("--attempts", soak.attempts, "How many attempts to play")
        ->check(CLI::Range(1, 100000000));
    soakCommand->add_option("--seed", soak.seed, "Random seed of the taps and choices");
    soakCommand->add_option("--assets", soak.assetRoot, "Asset folder (default: the shipped assets)");

#if MH_LEVEL_TOOLS
    tools::SolveOptions solveOptions;
    CLI::App* solve = cli.add_subcommand("solve", "Search tap times that complete a level; write a replay");
    // required() counts only when solve is on the command line, so the other modes run without it.
    solve->add_option("--level", solveOptions.level, "Level list entry, from 0")
        ->required()
        ->check(CLI::Range(0, kMaxCount));
    solve->add_option("--out", solveOptions.out, "Replay file to write (default: levelNN.replay.json)");
    solve->add_option("--budget", solveOptions.budget, "Give up after this many seconds")
        ->capture_default_str();
    // A typed value must be at least 1; leaving the option off is the way to get the default.
    solve->add_option("--jobs", solveOptions.jobs, "Runs at once (default: one per core)")
        ->check(CLI::Range(1, kMaxJobs));
    solve->add_option("--seed", solveOptions.seed, "Random seed")->capture_default_str();
    solve->add_option("--max-wait", solveOptions.maxWait, "Longest wait on a piece, in seconds")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 600.0));
    solve->add_option("--assets", solveOptions.assetRoot, "Asset folder (default: the shipped assets)");
    solve->add_flag("--in-order", solveOptions.inOrder,
                    "Take the course's pieces in order, each in its earliest safe window");
    solve->add_flag("--windows", solveOptions.windowsOnly,
                    "Only print the windows of the hop after --after's taps (no replay)");
    // The delimiter splits one argument into entries: 0.5,1.8 arrives as the two taps 0.5 and 1.8
    // rather than as one unreadable number.
    solve->add_option("--after", solveOptions.after, "Taps (seconds) before the hop whose windows --windows prints")
        ->delimiter(',');

    tools::DifficultyOptions difficultyOptions;
    CLI::App* difficulty =
        cli.add_subcommand("difficulty", "Measure each level's clear rate with many tap patterns");
    difficulty
        ->add_option("--level", difficultyOptions.level,
                     "One level list entry, from 0 (default: all)")
        ->check(CLI::Range(0, kMaxCount));
    difficulty->add_option("--trials", difficultyOptions.trials, "Tap patterns per level")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    difficulty->add_option("--seed", difficultyOptions.seed, "Seed of the tap patterns")
        ->capture_default_str();
    difficulty->add_flag("--json", difficultyOptions.json, "Print one JSON object instead of a table");
    difficulty->add_flag("--check-curve", difficultyOptions.checkCurve,
                         "Exit 1 unless the clear rate falls from the first level to the last");
    // These count from 1, whereas --level counts list entries from 0: the level chosen with
    // --level 4 is written as 5 here. The range is applied to each entry after the split, so a 0
    // anywhere in the list is refused.
    difficulty
        ->add_option("--dips", difficultyOptions.curve.allowedDips,
                     "Level numbers (from 1) meant to be easier than the one before")
        ->delimiter(',')
        ->check(CLI::Range(1, kMaxCount));
    // A fraction, not a percentage: 0.05 is accepted and 5 is refused.
    difficulty
        ->add_option("--max-dip", difficultyOptions.curve.maxDip,
                     "Largest rise of the clear rate that counts as a small dip (0 to 1)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1.0));
    difficulty->add_option("--jobs", difficultyOptions.jobs, "Runs at once (default: one per core)")
        ->check(CLI::Range(1, kMaxJobs));
    difficulty->add_option("--assets", difficultyOptions.assetRoot, "Asset folder (default: the shipped assets)");
    difficulty->add_option("--plot", difficultyOptions.plot,
                           "Also draw the clear rate and median time of every level as a chart (.png or .svg)");

    tools::MapOptions mapOptions;
    CLI::App* map = cli.add_subcommand(
        "map", "Draw a level's course with its replay's path and where difficulty trials fail (PNG)");
    map->add_option("--level", mapOptions.level, "Level list entry, from 0")->required();
    map->add_option("--out", mapOptions.out, "PNG file to write")->required();
    map->add_option("--trials", mapOptions.trials, "Difficulty trials whose failures make the heat (0: none)")
        ->capture_default_str();
    map->add_option("--seed", mapOptions.seed, "Seed of the trials' tap patterns")->capture_default_str();
    // Belongs to map alone: given after the word map, --width and --height set the picture and
    // leave the game's screen size in options untouched.
    map->add_option("--width", mapOptions.width, "Picture width in pixels (default: 720, or from --height)");
    map->add_option("--height", mapOptions.height, "Picture height in pixels (default: from the course's shape)");
    map->add_option("--jobs", mapOptions.jobs, "Trials at once (default: one per core)");
    map->add_option("--assets", mapOptions.assetRoot, "Asset folder (default: the shipped assets)");
    map->add_option("--path", mapOptions.path,
                    "Also write the replay's path (head positions, holds) to this JSON file");

    tools::FramingOptions framingOptions;
    CLI::App* framing = cli.add_subcommand(
        "framing", "Play each level's replay at screen sizes and check what the camera shows");
    framing->add_option("--level", framingOptions.level, "One level list entry, from 0 (default: all)");
    // Split at commas like the other lists, so 540x960,1920x1080 becomes two entries.
    framing->add_option("--sizes", framingOptions.sizes,
                        "Screen sizes, e.g. 540x960,1920x1080 (default: 540x960,1080x2400,1920x1080)")
        ->delimiter(',');
    framing->add_option("--replays", framingOptions.replays,
                        "Folder of the replays (default: levels/replays of the assets)");
    framing->add_option("--jobs", framingOptions.jobs, "Runs at once (default: one per core)");
    framing->add_option("--assets", framingOptions.assetRoot, "Asset folder (default: the shipped assets)");
#endif

    // A misused command line ends with one line naming the option and what is wrong with it.
    cli.failure_message([](const CLI::App*, const CLI::Error& e) {
        // Replaces CLI11's own failure text. It is used by cli.exit below, so it has to be set
        // before the parse can fail.
        return std::string("magnethop: ") + e.what() + " (see magnethop --help)\n";
    });
    try {
        // CLI11 reports a request for help by throwing too, as a ParseError whose exit code is 0,
        // so the handler sees both help and misuse.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help asked for exits 0; every other misuse of the command line exits 2.
        return cli.exit(e) == 0 ? 0 : 2;
    }
#if MH_LEVEL_TOOLS
    // From here on the first match returns, so nothing below runs for a subcommand, including the
    // handling of --taps, --report and --screenshot.
    if (difficulty->parsed()) return tools::Difficulty(difficultyOptions, std::cout, std::cerr);
    if (framing->parsed()) {
        // Has to be filled in before the call, because the tool starts this binary again for its
        // runs.
        framingOptions.self = SelfPath(argv[0]);
        return tools::Framing(framingOptions, std::cout, std::cerr);
    }
    if (map->parsed()) return tools::Map(mapOptions, std::cout, std::cerr);
    if (solve->parsed()) {
        solveOptions.self = SelfPath(argv[0]);
        return tools::Solve(solveOptions, std::cout, std::cerr);
    }
#endif
    if (soakCommand->parsed()) return app::RunSoak(soak);
    if (check->parsed()) {
        // Has to come before any content is read: scene files refer to components and their fields
        // by the names registered here.
        app::RegisterAllTypes();
        eng::render::SetDecodeAtLoad(true);
        const std::string root = checkRoot.empty() ? app::DefaultAssetRoot() : checkRoot;
        // Any non-zero result becomes exit code 1, keeping it distinct from the 2 of a misused
        // command line, and the camera pass is skipped.
        if (eng::content::CheckAll(root, std::cout) != 0) return 1;
        // Content that loads is played a little: every level's camera must follow the ragdoll.
        size_t levels = 0;
        const std::vector<std::string> cameras = app::CameraProblems(root, &levels);
        for (const std::string& problem : cameras) std::cout << problem << '\n';
        // Printed even when nothing is wrong: an empty list gives "0 with problems" and exit code
        // 0, while a single entry is enough for 1.
        std::cout << fmt::format("{} levels played for their camera, {} with problems\n", levels,
                                 cameras.size());
        return cameras.empty() ? 0 : 1;
    }
    // Also runs when --taps was left off, with an empty text. To CLI11 the option is just a
    // string, so a bad list is caught here and returns the same 2 as other misuse.
    if (!app::ParseTapTimes(taps, options.taps)) {
        std::cerr << "magnethop: --taps: expected seconds from 0 to 86400 separated by commas, "
                     "e.g. 0.5,1.8\n";
        return 2;
    }
    options.reportJson = report == "json";
    // A picture needs rendered frames, so --screenshot turns on offscreen rendering by itself.
    // With --headless also given, the run stays headless and offscreen is left as it was.
    if (!options.screenshot.empty() && !options.headless) options.offscreen = true;
    return app::Run(options);
}

}  // namespace

// Turns whatever escapes Main into one line on stderr and exit code 1. The out-of-memory handling
// is installed first so that it already covers the building of the option table.
int main(int argc, char** argv) {
    app::InstallOutOfMemoryHandling();
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler must stay above the general one,
        // which would otherwise take it.
        app::WriteOutOfMemoryLine();
    } catch (const std::exception& e) {
        // Nothing should get here; if it does, it still ends with one line and exit code 1.
        std::fputs("magnethop: ", stderr);
        // Written in three pieces rather than joined into a std::string, so reporting the error
        // needs no string allocation that could throw inside the handler.
        std::fputs(e.what(), stderr);
        std::fputs("\n", stderr);
    }
    // Reached only from the two handlers; a normal run has already returned Main's own code.
    return 1;
}
