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
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "render/Showcase.h"
#include "render/StaticBatch.h"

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

// Making a static batch of N renderers (a level's scenery holds about thirty, of a few thousand
// triangles each: its hills and clouds are spheres of 1,024): the frame it is first drawn in
// pays for this once.
void BM_StaticBatchBuild(benchmark::State& state) {
    TestWorld world;
    auto& r = render::Renderer::Get();
    r.gatherWithoutDevice = true;
    GameObject& root = world.Create("Scenery");
    auto sphere = Mesh::Sphere(32, 16);
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& go = world.Create("Hill", &root.transform());
        go.transform().SetPosition(Vec3(i % 10, i / 10, 5));
        go.AddComponent<MeshFilter>()->sharedMesh = sphere;
        auto m = std::make_shared<Material>();
        m->color = Color(0.1f * (i % 10), 0.5f, 0.2f, 1.0f);
        go.AddComponent<MeshRenderer>()->sharedMaterials = {m};
    }
    auto* batch = root.AddComponent<StaticBatch>();
    size_t triangles = 0;
    for (auto _ : state) {
        r.BuildFrame();  // makes the batch
        state.PauseTiming();
        triangles = 0;
        for (const auto& b : r.frameData().opaque)
            triangles += b.mesh->GetSubMesh(b.subMesh).indexCount / 3;
        batch->SetEnabled(false);  // lets it go: the next frame makes it again
        batch->SetEnabled(true);
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_StaticBatchBuild)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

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
