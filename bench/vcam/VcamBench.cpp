// Costs of the virtual cameras: a brain frame over many full-pipeline cameras, and the noise.
#include <benchmark/benchmark.h>

#include "core/Engine.h"
#include "vcam/CameraBrain.h"
#include "vcam/FollowBody.h"
#include "vcam/ImpulseListener.h"
#include "vcam/ImpulseSource.h"
#include "vcam/LookAtAim.h"
#include "vcam/Perlin.h"
#include "vcam/PerlinNoise.h"
#include "vcam/TargetGroup.h"
#include "vcam/VirtualCamera.h"

using namespace eng;
using namespace eng::vcam;

namespace {

// One brain, a target group of 8 members, N cameras each with body, aim, noise and a listener,
// and a fresh impulse every tenth frame: the whole frame loop, camera work dominating.
void BrainFrame(benchmark::State& state) {
    Engine engine;
    engine.CreateObject("Main Camera", nullptr, nullptr).AddComponent<CameraBrain>();
    auto* group = engine.CreateObject("Group", nullptr, nullptr).AddComponent<TargetGroup>();
    for (int i = 0; i < 8; ++i) {
        GameObject& m = engine.CreateObject("M", nullptr, nullptr);
        m.transform().SetPosition(Vec3(float(i), 0, 0));
        group->AddMember(&m.transform(), 1.0f, 0.5f);
    }
    auto* source = engine.CreateObject("Source", nullptr, nullptr).AddComponent<ImpulseSource>();
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& go = engine.CreateObject("Cam", nullptr, nullptr);
        auto* cam = go.AddComponent<VirtualCamera>();
        cam->follow = &group->transform();
        cam->lookAt = &group->transform();
        go.AddComponent<FollowBody>();
        go.AddComponent<LookAtAim>();
        go.AddComponent<PerlinNoise>();
        go.AddComponent<ImpulseListener>();
    }
    engine.Frame(1.0f / 60.0f);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 10 == 0) source->GenerateImpulse();
        engine.Frame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BrainFrame)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void PerlinSample(benchmark::State& state) {
    float x = 0.1f, sum = 0.0f;
    for (auto _ : state) {
        sum += Perlin(x);
        x += 0.013f;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PerlinSample);

}  // namespace

BENCHMARK_MAIN();
