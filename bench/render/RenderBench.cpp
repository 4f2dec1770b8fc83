// Renderer costs on the showcase scene: the CPU half of a frame (gathering and submitting,
// headless), and whole offscreen frames at 540x960 on the software renderer, for reference.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "content/Content.h"
#include "core/TestWorld.h"
#include "render/Display.h"
#include "render/Graphics.h"
#include "render/Mesh.h"
#include "render/Renderer.h"
#include "render/Showcase.h"

namespace {

using namespace eng;

void Showcase(TestWorld& world, render::DisplayMode mode) {
    render::DisplayConfig cfg;
    cfg.mode = mode;
    cfg.width = 540;
    cfg.height = 960;
    render::Install(world.engine(), cfg);
    content::Install(world.engine(), "assets");
    render::RegisterShowcaseScene();
    world.Load("Showcase");
}

// One frame of the showcase without GL: updates, the field's 10,000-matrix submission and the
// renderer's gathering into batches.
void BM_ShowcaseFrameCpu(benchmark::State& state) {
    TestWorld world;
    Showcase(world, render::DisplayMode::Headless);
    auto& r = render::Renderer::Get();
    r.gatherWithoutDevice = true;
    world.Step();
    for (auto _ : state) {
        world.Step();
        benchmark::DoNotOptimize(r.frameData().matrices.data());
    }
    state.counters["batches"] = r.stats().batches;
    state.counters["instances"] = static_cast<double>(r.frameData().matrices.size());
}
BENCHMARK(BM_ShowcaseFrameCpu)->Unit(benchmark::kMicrosecond);

// Submitting and batching 10,000 instances alone.
void BM_Submit10kInstances(benchmark::State& state) {
    TestWorld world;
    auto& r = render::Renderer::Get();
    auto mesh = Mesh::Cube();
    Material mat;
    std::vector<Mat4> m(10000, Mat4(1.0f));
    for (auto _ : state) {
        render::DrawMeshInstanced(*mesh, 0, mat, m.data(), m.size());
        r.BuildFrame();
        r.Render();
    }
}
BENCHMARK(BM_Submit10kInstances)->Unit(benchmark::kMicrosecond);

// A whole offscreen frame (llvmpipe): shadow map, scene, particles, read back excluded.
void BM_ShowcaseFrameOffscreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TestWorld world;
    Showcase(world, render::DisplayMode::Offscreen);
    auto& r = render::Renderer::Get();
    if (!r.hasDevice()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    world.Step();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    for (auto _ : state) {
        world.Step();
        r.ReadFrame(px, w, h);  // waits for the GPU work to finish
    }
    state.counters["draw_calls"] = r.stats().drawCalls;
    state.counters["shadow_draw_calls"] = r.stats().shadowDrawCalls;
    state.counters["instances"] = r.stats().instances;
}
BENCHMARK(BM_ShowcaseFrameOffscreen)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
