// Rival runners: twenty of them racing on four copies of the showcase track (the "Runners"
// scene with three more tracks beside its own). Whole frames with and without the runners, the
// runners' own frame and physics steps, and the bare rays and sweep their frame step casts.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "content/Asset.h"
#include "content/AssetDatabase.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "game/GameController.h"
#include "physics/Physics.h"
#include "runners/NPCController.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTracks = 4;             // the showcase's five lanes each
constexpr int kRaceFrames = 600;       // ten seconds of the race
constexpr int kWarmFrames = 120;       // the tap, the first hurdles and wall jumps

/// A headless game on the "Runners" scene with kTracks tracks, the race started.
struct Race {
    eng::Engine engine{eng::EngineConfig{}};
    std::vector<NPCController*> runners;

    explicit Race(bool withRunners) {
        eng::log::SetEcho(false);
        app::RegisterAllTypes();
        app::Options options;
        options.headless = true;
        app::InstallServices(engine, options);
        engine.RequestLoad("Runners");
        engine.PerformPendingLoad();
        const auto* track =
            eng::content::Assets().Load<eng::content::PrefabAsset>("prefabs/runners/showcase_race.prefab.json");
        for (int i = 1; i < kTracks; ++i)
            eng::Instantiate(*track->root, eng::Vec3(9.0f * static_cast<float>(i), 0, 0),
                             eng::Quat(1, 0, 0, 0));
        engine.Frame(kFrame);
        runners = eng::FindObjectsOfType<NPCController>();
        if (!withRunners)
            for (NPCController* npc : runners) npc->gameObject().SetActive(false);
        GameController& gc = *eng::FindObjectsOfType<GameController>().front();
        gc.gameState = GAME_STATE::LEVEL_PLAYING;
        for (auto& start : gc.onStart) start();
        for (int f = 0; f < kWarmFrames; ++f) engine.Frame(kFrame);
    }
};

void RaceFrames(benchmark::State& state, bool withRunners) {
    int64_t frames = 0;
    size_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Race race(withRunners);
        count = race.runners.size();
        state.ResumeTiming();
        for (int f = 0; f < kRaceFrames; ++f) race.engine.Frame(kFrame);
        frames += kRaceFrames;
    }
    state.counters["frame_us"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
    state.counters["runners"] = withRunners ? static_cast<double>(count) : 0.0;
}

/// Whole frames of the race (every component, physics, tweens, cameras, headless UI).
void BM_RaceFrame(benchmark::State& state) { RaceFrames(state, true); }
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The same scene with the runners switched off: what the runners add is the difference.
void BM_RaceFrameWithoutRunners(benchmark::State& state) { RaceFrames(state, false); }
BENCHMARK(BM_RaceFrameWithoutRunners)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The runners' frame step alone (decisions, probes, orientation), all twenty per iteration.
void BM_RunnersFrameStep(benchmark::State& state) {
    Race race(true);
    for (auto _ : state)
        for (NPCController* npc : race.runners) npc->Update(kFrame);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(race.runners.size()));
    state.counters["per_runner"] = benchmark::Counter(
        static_cast<double>(state.iterations() * race.runners.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunnersFrameStep);

/// The runners' physics step alone (velocities and forces), all twenty per iteration.
void BM_RunnersPhysicsStep(benchmark::State& state) {
    Race race(true);
    const float step = eng::time::FixedDelta();
    for (auto _ : state)
        for (NPCController* npc : race.runners) npc->PhysicsStep(step);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(race.runners.size()));
    state.counters["per_runner"] = benchmark::Counter(
        static_cast<double>(state.iterations() * race.runners.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunnersPhysicsStep);

/// The bare queries of one frame step per runner, through the physics API: the look-ahead and
/// ground rays, the obstacle sweep and the wall-search ray.
void BM_RunnersBareQueries(benchmark::State& state) {
    Race race(true);
    const uint32_t surface = eng::layers::GetMask({"Surface"});
    const uint32_t obstacle = eng::layers::GetMask({"Obstacle"});
    eng::physics::RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        for (NPCController* npc : race.runners) {
            eng::Transform& t = npc->transform();
            const eng::Vec3 p = t.position(), u = t.up(), f = t.forward();
            const eng::Vec3 head = p + u * (npc->halfHeight + npc->headRayOffset);
            hits += eng::physics::Raycast(head, f, hit, npc->aiJumpRange, surface);
            hits += eng::physics::SphereCast(p + u * npc->halfHeight, 1.0f, f, hit,
                                             npc->obstacleJumpDistance, obstacle);
            hits += eng::physics::Raycast(p, -npc->myNormal, hit, eng::physics::kInfinity, surface);
            hits += eng::physics::Raycast(p + u * npc->halfHeight, f, hit, npc->jumpRange, surface);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["per_runner"] = benchmark::Counter(
        static_cast<double>(state.iterations() * race.runners.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunnersBareQueries);

}  // namespace

BENCHMARK_MAIN();
