// Whole levels played headless, as `magnethop --headless --replay` plays them: frames per
// second of each shipped level, the game's cost per physics step against the fair bare-Bullet
// baseline doing the same physics (BareBullet.h), heap allocations per steady frame, reloads,
// and the binary's start-up and peak memory.
//
// Each level is first played once with the adapter recording its calls (physics/BulletTrace.h);
// then every iteration plays it again untraced (timed) and replays the trace on bare Bullet
// (timed), one after the other, so both see the same machine load. `same_motion` is 1 when the
// two ended with bit-identical bodies: the baseline did the very same work.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BareBullet.h"
#include "app/Application.h"
#include "app/GameTypes.h"
#include "app/Session.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "game/GameController.h"
#include "physics/BulletMemory.h"
#include "physics/BulletTrace.h"
#include "physics/PhysicsWorld.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "render/Graphics.h"
#include "support/JointProbe.h"

extern char** environ;

namespace {

// Heap allocations of this program: operator new here, Bullet's through the physics module.
std::atomic<int64_t> gAllocations{0};
int64_t HeapAllocations() {
    return gAllocations.load() +
           static_cast<int64_t>(eng::physics::BulletMemory().heapAllocations);
}

void* CountedNew(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::vector<std::string> ShippedReplays() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(app::DefaultAssetRoot() + "/levels/replays", ec))
        if (e.path().string().size() > 12 && e.path().string().ends_with(".replay.json"))
            out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

GameController* Controller() { return eng::FindObjectOfType<GameController>(); }

bool PanelShown() {
    GameController* gc = Controller();
    GAME_STATE s = gc ? gc->gameState : GAME_STATE::LEVEL_START;
    return s == GAME_STATE::LEVEL_COMPLETE_PANEL || s == GAME_STATE::LEVEL_FAILED_PANEL;
}

/// One level played from its replay in a fresh engine, as the binary plays it headless.
struct LevelPlay {
    app::Replay replay;
    std::unique_ptr<eng::Engine> engine;

    LevelPlay(const app::Replay& r, eng::physics::BulletTrace* trace, int substeps = 0,
              int solverIterations = 0)
        : replay(r) {
        app::Options options;
        options.headless = true;
        eng::EngineConfig config;
        config.seed = replay.seed;
        engine = std::make_unique<eng::Engine>(config);
        // Recording starts before the services set up the layer matrix.
        if (trace) eng::PhysicsWorld::Current().bullet().SetTrace(trace);
        if (substeps > 0)
            eng::PhysicsWorld::Current().bullet().SetStepQuality(substeps, solverIterations);
        app::InstallServices(*engine, options);
        eng::prefs::SetInt("level", replay.level);
        eng::prefs::SetInt("failedLevel", replay.failedLevel);
        eng::prefs::SetInt("lastLevel", replay.lastLevel);
        engine->RequestLoad("Boot");
        engine->PerformPendingLoad();
        while (!Controller()) engine->Frame(replay.frameDelta);
        eng::input::PointerInput::Get().Play(replay.input, true);
    }
    ~LevelPlay() {
        if (auto* w = eng::PhysicsWorld::Find()) w->bullet().SetTrace(nullptr);
    }
    /// Frames until a panel shows; the allocations of frames after `warm` go to `allocations`.
    // Not inlined: a profile (callgrind) then tells the played frames from the set-up.
    [[gnu::noinline]] int64_t Play(int64_t warm = -1, int64_t* allocations = nullptr) {
        int64_t f = 0, start = 0;
        for (; f < 7200 && !PanelShown(); ++f) {
            if (f == warm) start = HeapAllocations();
            engine->Frame(replay.frameDelta);
        }
        if (allocations) *allocations = f > warm ? HeapAllocations() - start : 0;
        return f;
    }
    int64_t steps() { return eng::PhysicsWorld::Current().stepCount(); }
};

/// A level's recorded physics: the trace and where its play (after Main loaded) starts.
struct Recorded {
    app::Replay replay;
    eng::physics::BulletTrace trace;
    size_t playFrom = 0;
    uint64_t gameHash = 0;
};

const Recorded& Record(const std::string& path) {
    static std::map<std::string, std::unique_ptr<Recorded>> cache;
    auto& slot = cache[path];
    if (slot) return *slot;
    slot = std::make_unique<Recorded>();
    std::string error;
    if (!slot->replay.Load(path, error)) return *slot;
    slot->trace.hashSteps = std::getenv("MH_BENCH_STEP_HASHES") != nullptr;
    LevelPlay play(slot->replay, &slot->trace);
    slot->playFrom = slot->trace.ops.size();
    play.Play();
    slot->gameHash = eng::PhysicsWorld::Current().bullet().StateHash();
    return *slot;
}

void BM_Level(benchmark::State& state, const std::string& path) {
    eng::log::SetEcho(false);
    app::RegisterAllTypes();
    const Recorded& rec = Record(path);
    if (rec.trace.ops.empty()) {
        state.SkipWithError(("cannot play " + path).c_str());
        return;
    }
    const int64_t levelSteps = rec.trace.StepsFrom(rec.playFrom);
    double gameSeconds = 0, bareSeconds = 0;
    int64_t frames = 0, steps = 0, allocations = 0, steadyFrames = 0;
    bool sameMotion = true;
    constexpr int64_t kWarm = 120;  // two seconds: pools and Bullet's arrays reach their size
    for (auto _ : state) {
        {
            LevelPlay play(rec.replay, nullptr);
            const int64_t before = play.steps();
            int64_t allocs = 0;
            auto t0 = Clock::now();
            const int64_t f = play.Play(kWarm, &allocs);
            gameSeconds += Since(t0);
            frames += f;
            steps += play.steps() - before;
            allocations += allocs;
            steadyFrames += std::max<int64_t>(0, f - kWarm);
        }
        {
            bench::BareBullet bare(rec.trace);
            bare.Run(0, rec.playFrom);
            auto t0 = Clock::now();
            bare.Run(rec.playFrom, rec.trace.ops.size());
            bareSeconds += Since(t0);
            sameMotion = sameMotion && bare.StateHash() == rec.gameHash;
            if (bare.firstDifferentStep() >= 0)
                state.counters["first_different_step"] = static_cast<double>(bare.firstDifferentStep());
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["fps"] = static_cast<double>(frames) / gameSeconds;
    state.counters["frames"] = static_cast<double>(frames) / iterations;
    state.counters["steps"] = static_cast<double>(steps) / iterations;
    state.counters["game_us_per_step"] = gameSeconds * 1e6 / static_cast<double>(steps);
    state.counters["bare_us_per_step"] = bareSeconds * 1e6 / (static_cast<double>(levelSteps) * iterations);
    state.counters["game_to_bare"] = (gameSeconds / static_cast<double>(steps)) /
                                     (bareSeconds / (static_cast<double>(levelSteps) * iterations));
    state.counters["same_motion"] = sameMotion ? 1 : 0;
    // The low bits of the level's end state (BulletWorld::StateHash): equal across builds when a
    // change left the physics bit for bit as it was.
    state.counters["state_hash"] = static_cast<double>(rec.gameHash & 0xffffffu);
    state.counters["allocs_per_frame"] =
        steadyFrames ? static_cast<double>(allocations) / static_cast<double>(steadyFrames) : 0.0;
}

/// Every shipped level played with N physics substeps per fixed step, I solver iterations per
/// substep and joint projection on or off (P): the frame cost against the ragdoll's worst joint
/// stretch (the distance between the two ends of any joint, over the whole run and the panel
/// after it; `worst_level` says on which level, from 1). Replays are recorded with the game's own
/// settings, so under others some no longer complete (`levels_completed`): a ragdoll that fell
/// early is cheap, which flatters the frame cost of those rows. docs/performance.md keeps the
/// decision these give.
void BM_Substeps(benchmark::State& state) {
    eng::log::SetEcho(false);
    app::RegisterAllTypes();
    const int substeps = static_cast<int>(state.range(0));
    const int iterations = static_cast<int>(state.range(1));
    const bool projection = state.range(2) != 0;
    double seconds = 0, worst = 0;
    int64_t frames = 0, completed = 0, levels = 0, worstLevel = 0;
    for (auto _ : state) {
        for (const std::string& path : ShippedReplays()) {
            app::Replay replay;
            std::string error;
            if (!replay.Load(path, error)) continue;
            LevelPlay play(replay, nullptr, substeps, iterations);
            eng::PhysicsWorld::Current().bullet().SetJointProjection(projection);
            GameController* gc = Controller();
            eng::Transform* root =
                gc && gc->currLevelGO ? gc->currLevelGO->transform().Find("Ragdoll") : nullptr;
            if (!root) continue;
            testmain::JointProbe probe(*root);
            double levelWorst = 0;
            auto t0 = Clock::now();
            int64_t f = 0, panelAt = -1;
            for (; f < 7200 && (panelAt < 0 || f < panelAt + 180); ++f) {
                play.engine->Frame(replay.frameDelta);
                if (root->gameObject().activeInHierarchy())
                    levelWorst = std::max(levelWorst, static_cast<double>(probe.WorstSeparation()));
                if (panelAt < 0 && PanelShown()) panelAt = f;
            }
            seconds += Since(t0);
            frames += f;
            ++levels;
            if (levelWorst > worst) {
                worst = levelWorst;
                worstLevel = replay.level + 1;
            }
            if (Controller() && (Controller()->gameState == GAME_STATE::LEVEL_COMPLETE_PANEL ||
                                 Controller()->gameState == GAME_STATE::LEVEL_BONUS))
                ++completed;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = seconds * 1e6 / static_cast<double>(std::max<int64_t>(1, frames));
    state.counters["worst_joint_gap_cm"] = worst * 100.0;
    state.counters["worst_level"] = static_cast<double>(worstLevel);
    state.counters["levels_completed"] = static_cast<double>(completed) / runs;
    state.counters["levels"] = static_cast<double>(levels) / runs;
}

/// Loading "Main" again through the game's own reload, as Restart does.
void BM_Reload(benchmark::State& state) {
    eng::log::SetEcho(false);
    app::RegisterAllTypes();
    const std::vector<std::string> replays = ShippedReplays();
    if (replays.empty()) {
        state.SkipWithError("no shipped replays");
        return;
    }
    app::Replay replay;
    std::string error;
    replay.Load(replays.back(), error);
    LevelPlay play(replay, nullptr);
    for (auto _ : state) {
        Controller()->RestartLevel();
        play.engine->PerformPendingLoad();
    }
}

/// The binary run in a process of its own: wall time from spawn to exit, and the peak memory
/// its report gives (the child's own: rusage of a spawned child also counts the parent's pages).
struct ProcessRun {
    double seconds = 0;
    double peakRssMb = 0;
    bool ok = false;
};
ProcessRun Spawn(std::vector<std::string> args) {
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("mh_bench_" + std::to_string(::getpid()) + ".json")).string();
    args.push_back("--report");
    args.push_back("json");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    pid_t pid;
    auto t0 = Clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.seconds = Since(t0);
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream report(out);
    std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    if (size_t at = text.rfind("\"peakRssMb\":"); at != std::string::npos)
        run.peakRssMb = std::strtod(text.c_str() + at + 12, nullptr);
    std::filesystem::remove(out);
    return run;
}

/// Start to the first frame of level 10 (the boot frame and Main's first), headless.
void BM_StartupToFirstLevelFrame(benchmark::State& state) {
    double total = 0, rss = 0;
    for (auto _ : state) {
        ProcessRun r = Spawn({MH_BINARY, "--headless", "--level", "9", "--frames", "2"});
        if (!r.ok) {
            state.SkipWithError("magnethop did not run");
            return;
        }
        total += r.seconds;
        rss = std::max(rss, r.peakRssMb);
    }
    state.counters["startup_ms"] = total * 1000.0 / static_cast<double>(state.iterations());
    state.counters["peak_rss_mb"] = rss;
}

/// Level 10's replay played to its panel in a process of its own: its peak memory.
void BM_PeakRssLevel10(benchmark::State& state) {
    const std::vector<std::string> replays = ShippedReplays();
    if (replays.empty()) {
        state.SkipWithError("no shipped replays");
        return;
    }
    double rss = 0;
    for (auto _ : state) {
        ProcessRun r = Spawn({MH_BINARY, "--headless", "--replay", replays.back(), "--frames", "7200"});
        rss = std::max(rss, r.peakRssMb);
    }
    state.counters["peak_rss_mb"] = rss;
}

/// Level 10's replay drawn offscreen (Mesa's software renderer) as a window run draws it: the
/// desktop side of the browser build's frame time (scripts/web-test --bench times the same
/// frames in headless Chromium).
void PlayLevelTenOffscreen(benchmark::State& state) {
    eng::log::SetEcho(false);
    app::RegisterAllTypes();
    app::Replay replay;
    std::string error, path = app::DefaultAssetRoot() + "/levels/replays/level10.replay.json";
    if (!replay.Load(path, error)) {
        state.SkipWithError(("no level 10 replay: " + error).c_str());
        return;
    }
    std::vector<double> work, whole;
    double draws = 0, shadowDraws = 0;
    for (auto _ : state) {
        app::Options options;
        options.offscreen = true;
        eng::EngineConfig config;
        config.seed = replay.seed;
        eng::Engine engine(config);
        app::InstallServices(engine, options);
        eng::prefs::SetInt("level", replay.level);
        eng::prefs::SetInt("failedLevel", replay.failedLevel);
        eng::prefs::SetInt("lastLevel", replay.lastLevel);
        // Drawn at the offscreen 540x960, as a window of that size draws it (the browser's
        // canvas in the benchmark): the frame follows the drawable, not the recorded screen.
        engine.RequestLoad("Boot");
        engine.PerformPendingLoad();
        while (!Controller()) engine.Frame(replay.frameDelta);
        eng::input::PointerInput::Get().Play(replay.input, true);
        for (int64_t f = 0; f < 7200; ++f) {
            auto start = Clock::now();
            engine.Frame(replay.frameDelta);
            auto submitted = Clock::now();
            glFinish();
            auto drawn = Clock::now();
            const eng::render::FrameStats& frameStats = eng::render::LastFrameStats();
            draws += frameStats.drawCalls;
            shadowDraws += frameStats.shadowDrawCalls;
            work.push_back(std::chrono::duration<double, std::milli>(submitted - start).count());
            whole.push_back(std::chrono::duration<double, std::milli>(drawn - start).count());
                if (PanelShown()) break;
        }
    }
    auto report = [&](const char* name, std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms) sum += v;
        const std::string n(name);
        state.counters[n + "_ms_mean"] = ms.empty() ? 0 : sum / ms.size();
        state.counters[n + "_ms_p50"] = ms.empty() ? 0 : ms[ms.size() / 2];
        state.counters[n + "_ms_p95"] = ms.empty() ? 0 : ms[ms.size() * 95 / 100];
    };
    // work: the frame on the main thread; frame: with the software rasteriser's work finished.
    report("work", work);
    report("frame", whole);
    state.counters["frames"] = static_cast<double>(work.size()) / state.iterations();
    const double frames = std::max<double>(1.0, static_cast<double>(work.size()));
    state.counters["draw_calls"] = draws / frames;
    state.counters["shadow_draw_calls"] = shadowDraws / frames;
}
[[maybe_unused]] const bool kRegistered = [] {
    for (const std::string& path : ShippedReplays()) {
        std::string name = std::filesystem::path(path).filename().string();
        name = name.substr(0, name.find('.'));
        benchmark::RegisterBenchmark(("BM_Level/" + name).c_str(), BM_Level, path)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::RegisterBenchmark("BM_Substeps", BM_Substeps)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->ArgNames({"substeps", "solver", "projection"})
        ->Args({1, 10, 1})
        ->Args({1, 10, 0})
        ->Args({1, 20, 0})
        ->Args({1, 30, 0})
        ->Args({1, 6, 1})
        ->Args({2, 10, 1})
        ->Args({2, 10, 0})
        ->Args({3, 10, 0});
    benchmark::RegisterBenchmark("BM_Reload", BM_Reload)->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("BM_StartupToFirstLevelFrame", BM_StartupToFirstLevelFrame)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("BM_PeakRssLevel10", BM_PeakRssLevel10)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("PlayLevelTenOffscreen", PlayLevelTenOffscreen)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return true;
}();

}  // namespace

// Every operator new of the program counts (the aligned and nothrow forms fall back on these).
void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();

