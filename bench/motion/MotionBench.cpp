// Motion benchmarks: 10,000 running tweens advanced in one frame, making and completing
// tweens from a warm pool, and 20 particle systems of 200 particles simulated per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/GameObject.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "motion/ParticleSystem.h"
#include "motion/Tween.h"
#include "motion/TweenRunner.h"

#ifdef MH_COUNT_ALLOCATIONS
#include "AllocCounter.h"
#endif

namespace {

// Times three motion workloads by calling their stepping functions directly with a fixed 1/60 s
// frame, not by stepping the world around them. Each benchmark builds its own TestWorld and brings
// the load to a steady state before its timed loop. The two tween benchmarks create tweens that
// the shared TweenRunner then advances, while the particle one calls Simulate on each system. The
// counters are filled after timing, so a change in workload shows up beside the times.
constexpr float kFrame = 1.0f / 60.0f;

void BM_Advance10000Tweens(benchmark::State& state) {
    eng::TestWorld w;
    std::vector<eng::Transform*> targets;
    for (int i = 0; i < 1000; ++i) targets.push_back(&w.Create("T").transform());
    for (int i = 0; i < 10000; ++i) {
        // Ten tweens share each target. As 1000 is a multiple of 4, those ten are of one kind: i =
        // 1, 1001 and 2001 all pick target 1 and case 1.
        eng::Transform& t = *targets[static_cast<size_t>(i) % targets.size()];
        switch (i % 4) {
            case 0:
                eng::tween::LocalMove(t, eng::Vec3(1, 2, 3), 2.0f)
                    .SetLoops(-1, eng::LoopType::Yoyo);
                break;
            case 1:
                eng::tween::LocalRotate(t, eng::Vec3(0, 0, -90), 3.0f)
                    .SetLoops(-1, eng::LoopType::Incremental);
                break;
            case 2:
                eng::tween::Scale(t, 2.0f, 1.0f).SetEase(eng::Ease::OutBack).SetLoops(-1);
                break;
            default: {
                auto seq = eng::tween::Sequence();
                seq.AppendInterval(0.5f).Append(
                    eng::tween::LocalMoveY(t, -1.0f, 1.0f).SetRelative());
                // The loop is set on the sequence, not on the inner move, so the 0.5 s pause
                // repeats along with the 1 s move.
                seq.SetLoops(-1, eng::LoopType::Yoyo);
            }
        }
    }
    eng::TweenRunner& r = eng::TweenRunner::Get();
    for (auto _ : state) r.Advance(kFrame);
    state.counters["tweens"] = eng::tween::ActiveCount();
}
BENCHMARK(BM_Advance10000Tweens)->Unit(benchmark::kMicrosecond);

void BM_MakeAndComplete1000Tweens(benchmark::State& state) {
    eng::TestWorld w;
    eng::Transform& t = w.Create("T").transform();
    eng::TweenRunner& r = eng::TweenRunner::Get();
    int completes = 0;
    // One frame of 1/60 s (about 0.0167 s) outlasts the 0.01 s duration, so a single Advance
    // carries the batch past its end. The callbacks hold completes by reference, so it has to
    // outlive them.
    auto round = [&] {
        for (int i = 0; i < 1000; ++i)
            eng::tween::LocalMoveX(t, 1.0f, 0.01f).OnComplete([&completes] { ++completes; });
        r.Advance(kFrame);
    };
    round();  // warm the pool
#ifdef MH_COUNT_ALLOCATIONS
    // Created after the warm-up round so the pool's first growth stays out of the figure.
    mh::AllocCounter count;
#endif
    for (auto _ : state) round();
#ifdef MH_COUNT_ALLOCATIONS
    state.counters["allocs/iter"] =
        static_cast<double>(count.allocations()) / static_cast<double>(state.iterations());
#endif
    benchmark::DoNotOptimize(completes);
}
BENCHMARK(BM_MakeAndComplete1000Tweens)->Unit(benchmark::kMicrosecond);

void BM_Simulate20ParticleSystemsOf200(benchmark::State& state) {
    eng::TestWorld w;
    std::vector<eng::ParticleSystem*> systems;
    for (int i = 0; i < 20; ++i) {
        auto* ps = w.Create("Fx").AddComponent<eng::ParticleSystem>();
        ps->maxParticles = 200;
        // At 400 particles a second and a lifetime of at least 0.8 s, emission alone would sustain
        // 320 or more, so maxParticles is what limits each system to 200.
        ps->rateOverTime = 400.0f;
        ps->startLifetimeMin = 0.8f;
        ps->startLifetimeMax = 1.2f;
        ps->gravityModifier = 0.5f;
        ps->shape = static_cast<int>(eng::EmitterShape::Sphere);
        systems.push_back(ps);
    }
    // 120 frames are 2 s, longer than the 1.2 s maximum lifetime, so timing starts with particles
    // both spawning and expiring.
    for (int f = 0; f < 120; ++f)
        for (auto* ps : systems) ps->Simulate(kFrame);
    size_t live = 0;
    for (auto _ : state) {
        for (auto* ps : systems) ps->Simulate(kFrame);
        // Reset each iteration so the counter reports the last frame's total, at most 20 * 200 =
        // 4000, not a running sum.
        live = 0;
        for (auto* ps : systems) live += ps->particles().size();
    }
    state.counters["particles"] = static_cast<double>(live);
}
BENCHMARK(BM_Simulate20ParticleSystemsOf200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
