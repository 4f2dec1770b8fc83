// Costs of the virtual cameras: a brain frame over many full-pipeline cameras, and the noise.
#include <benchmark/benchmark.h>

#include "core/Engine.h"
#include "vcam/CameraBrain.h"
#include "vcam/FollowBody.h"
#include "vcam/Framing.h"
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

// The framing solver on a race shot: the head (hard), the next piece, three rivals far to the
// side (so the camera backs off, found by bisection) and the held piece (slide only).
void FramePositionRace(benchmark::State& state) {
    FramingLens lens;
    lens.fieldOfView = 50.0f;
    lens.aspect = 9.0f / 20.0f;
    const SafeArea area{0.04f, 0.04f, 0.96f, 0.84f};
    auto box = [](Vec3 c, Vec3 h, int priority) {
        FramingBox b;
        b.min = c - h;
        b.max = c + h;
        b.priority = priority;
        return b;
    };
    std::vector<FramingBox> boxes = {box({0, 0, 0}, Vec3(0.3f), 0), box({2.5f, 2.4f, 0}, Vec3(0.8f), 1),
                                     box({5.0f, -0.5f, 3}, Vec3(0.4f, 1, 0.3f), 2),
                                     box({6.5f, -0.5f, 3}, Vec3(0.4f, 1, 0.3f), 2),
                                     box({8.0f, -0.5f, 3}, Vec3(0.4f, 1, 0.3f), 2),
                                     box({-1.5f, -1.0f, 0}, Vec3(0.8f), 3)};
    boxes[0].hard = true;
    boxes[5].backOff = false;
    Vec3 goal(0, 2.5f, -14);
    for (auto _ : state) {
        goal.x += 1e-4f;
        benchmark::DoNotOptimize(FramePosition(goal, lens, area, boxes, 12.0f));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FramePositionRace);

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
