// Instanced props and jiggle bones: what a frame costs on the CPU and in draw calls as the
// number of props grows, and what one jiggle bone costs per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "aids/JiggleBone.h"
#include "aids/PropDrawerMulti.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "render/Camera.h"
#include "render/Display.h"
#include "render/Light.h"
#include "render/Renderer.h"

#ifdef MH_COUNT_ALLOCATIONS
#include "AllocCounter.h"
#endif

namespace {

using namespace eng;

/// A camera, a light and one PropDrawerMulti with `count` markers of a two-part tree (trunk and
/// crown, two materials) spread over a field in view.
struct PropScene {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    std::shared_ptr<Material> bark = std::make_shared<Material>();
    std::shared_ptr<Material> leaves = std::make_shared<Material>();
    PropDrawerMulti* drawer = nullptr;

    explicit PropScene(TestWorld& w, int count) {
        GameObject& cam = w.Create("Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPositionAndRotation({0, 6, -30}, math::Euler(12, 0, 0));
        cam.AddComponent<Camera>();
        w.Create("Light").AddComponent<Light>()->transform().SetRotation(math::Euler(50, 330, 0));
        mesh->AppendSubMesh(*Mesh::Cylinder(6), math::TRS({0, 0.3f, 0}, Quat(1, 0, 0, 0), {0.16f, 0.3f, 0.16f}));
        mesh->AppendSubMesh(*Mesh::Sphere(8, 5), math::TRS({0, 0.95f, 0}, Quat(1, 0, 0, 0), {0.7f, 0.9f, 0.7f}));
        leaves->color = Color(0.3f, 0.7f, 0.4f, 1.0f);
        GameObject& source = w.Create("Tree");
        source.AddComponent<MeshFilter>()->sharedMesh = mesh;
        GameObject& group = w.Create("Trees");
        const int side = 1 + static_cast<int>(std::sqrt(static_cast<double>(count)));
        for (int i = 0; i < count; ++i)
            w.Create("T", &group.transform())
                .transform()
                .SetLocalPosition({(i % side - side / 2) * 0.8f, 0, (i / side) * 0.8f});
        drawer = group.AddComponent<PropDrawerMulti>();
        drawer->meshFilter = source.GetComponent<MeshFilter>();
        drawer->meshMaterials = {bark, leaves};
    }
};

/// Batches of this frame that came from the drawer's mesh (what the GL pass draws, one call each).
int DrawerBatches(const PropScene& s) {
    int n = 0;
    for (const auto& b : render::Renderer::Get().frameData().opaque) n += b.mesh == s.mesh.get();
    return n;
}

// One frame per iteration; built with allocation counting, the allocations per frame too.
void StepEachIteration(benchmark::State& state, TestWorld& world) {
#ifdef MH_COUNT_ALLOCATIONS
    mh::AllocCounter count;
#endif
    for (auto _ : state) world.Step();
#ifdef MH_COUNT_ALLOCATIONS
    state.counters["allocs/frame"] =
        static_cast<double>(count.allocations()) / static_cast<double>(state.iterations());
#endif
}

// One headless frame: the drawer rewrites its matrices and queues its draws, the renderer
// gathers them into batches (the CPU half of a frame, without GL).
void BM_PropDrawerMultiFrame(benchmark::State& state) {
    TestWorld world;
    PropScene scene(world, static_cast<int>(state.range(0)));
    auto& r = render::Renderer::Get();
    r.gatherWithoutDevice = true;
    world.Step(2);
    StepEachIteration(state, world);
    state.counters["props"] = static_cast<double>(state.range(0));
    state.counters["draw_calls"] = DrawerBatches(scene);
}
BENCHMARK(BM_PropDrawerMultiFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The drawer's own share: rewriting the placements and queueing the two draws.
void BM_PropDrawerMultiUpdate(benchmark::State& state) {
    TestWorld world;
    PropScene scene(world, static_cast<int>(state.range(0)));
    world.Step(2);
    for (auto _ : state) {
        scene.drawer->Update(1.0f / 60.0f);
        render::Renderer::Get().Render();  // empties the queue as a frame would
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PropDrawerMultiUpdate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Whole offscreen frames on the software renderer: the GL draw calls stay the same whatever
// the number of props (one per material in the scene pass, one per material in the shadow pass).
void BM_PropDrawerMultiOffscreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TestWorld world;
    render::DisplayConfig cfg;
    cfg.mode = render::DisplayMode::Offscreen;
    cfg.width = 540;
    cfg.height = 960;
    render::Install(world.engine(), cfg);
    auto& r = render::Renderer::Get();
    if (!r.hasDevice()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    PropScene scene(world, static_cast<int>(state.range(0)));
    world.Step(2);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    for (auto _ : state) {
        world.Step();
        r.ReadFrame(px, w, h);  // waits for the GPU work
    }
    state.counters["props"] = static_cast<double>(state.range(0));
    state.counters["draw_calls"] = r.stats().drawCalls;
    state.counters["shadow_draw_calls"] = r.stats().shadowDrawCalls;
    state.counters["instances"] = r.stats().instances;
}
BENCHMARK(BM_PropDrawerMultiOffscreen)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

/// Sets its object's local pose every frame, as an animation would before the bones trail it.
class Pose : public Component {
  public:
    Vec3 local{0, 0.3f, 0};
    void Update(float) override {
        transform().SetLocalPosition(local);
        transform().SetLocalRotation(Quat(1, 0, 0, 0));
    }
};

// Jiggle bones on parents that move and turn every frame: the after-update cost of one bone.
void BM_JiggleBoneLateUpdate(benchmark::State& state) {
    TestWorld world;
    render::Renderer::Get().gatherWithoutDevice = true;  // bones move only in drawn frames
    const int n = static_cast<int>(state.range(0));
    std::vector<Transform*> parents;
    std::vector<JiggleBone*> bones;
    for (int i = 0; i < n; ++i) {
        GameObject& p = world.Create("Head");
        GameObject& b = world.Create("Antenna", &p.transform());
        b.transform().SetLocalPosition({0, 0.3f, 0});
        parents.push_back(&p.transform());
        bones.push_back(b.AddComponent<JiggleBone>());
    }
    world.Step();
    float t = 0.0f;
#ifdef MH_COUNT_ALLOCATIONS
    mh::AllocCounter count;
#endif
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        for (int i = 0; i < n; ++i) {
            parents[i]->SetPositionAndRotation({std::sin(t * 7 + i), std::cos(t * 5), 0},
                                               math::Euler(0, 0, 40 * std::sin(t * 3 + i)));
            bones[i]->transform().SetLocalPosition({0, 0.3f, 0});  // the animated pose
            bones[i]->transform().SetLocalRotation(Quat(1, 0, 0, 0));
        }
        for (JiggleBone* b : bones) b->LateUpdate(1.0f / 60.0f);
    }
#ifdef MH_COUNT_ALLOCATIONS
    state.counters["allocs/frame"] =
        static_cast<double>(count.allocations()) / static_cast<double>(state.iterations());
#endif
    state.counters["per_bone"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JiggleBoneLateUpdate)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same bones through whole headless frames, posed by a component in Update (the engine's
// per-hook dispatch included).
void BM_JiggleBoneFrame(benchmark::State& state) {
    TestWorld world;
    render::Renderer::Get().gatherWithoutDevice = true;  // bones move only in drawn frames
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject& p = world.Create("Head");
        p.transform().SetRotation(math::Euler(0, 0, static_cast<float>(i)));
        GameObject& b = world.Create("Antenna", &p.transform());
        b.AddComponent<Pose>();
        b.AddComponent<JiggleBone>();
    }
    world.Step();
    StepEachIteration(state, world);
    state.counters["per_bone"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JiggleBoneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
