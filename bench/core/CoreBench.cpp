// Costs of the object model and the frame loop.
#include <benchmark/benchmark.h>

#include "core/Engine.h"

using namespace eng;

namespace {

// Writes its transform in every update, so a frame pays for a position change per object as well
// as for the call. After 60 frames of 1/60 s, x is about 1.
struct Mover : Component {
    float t = 0;
    void Update(float dt) override {
        t += dt;
        transform().SetLocalPosition(Vec3(t, 0, 0));
    }
};
struct Health : Component {
    int hp = 3;
};
// Holds nothing; it gives the lookups below a component of another type to pass over.
struct Armor : Component {};

void FrameWithUpdatingComponents(benchmark::State& state) {
    Engine engine;
    GameObject& root = engine.CreateObject("Root", nullptr, nullptr);
    for (int i = 0; i < state.range(0); ++i)
        engine.CreateObject("Obj", &root.transform(), nullptr).AddComponent<Mover>();
    // One untimed frame first, so work done only on the first frame after creation stays out of
    // the loop.
    engine.Frame(1.0f / 60.0f);
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameWithUpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void GetComponent(benchmark::State& state) {
    Engine engine;
    GameObject& go = engine.CreateObject("Obj", nullptr, nullptr);
    go.AddComponent<Mover>();
    go.AddComponent<Armor>();
    // The type looked up is added last, behind two others.
    go.AddComponent<Health>();
    for (auto _ : state) benchmark::DoNotOptimize(go.GetComponent<Health>());
}
BENCHMARK(GetComponent);

void FindObjectsOfTypeAmongMany(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 10000; ++i) {
        GameObject& go = engine.CreateObject("Obj", nullptr, nullptr);
        // Every hundredth object matches, from 0 to 9900: 100 hits among 10000 objects.
        if (i % 100 == 0) {
            go.AddComponent<Health>();
        } else {
            go.AddComponent<Armor>();
        }
    }
    // Kept outside the loop so that its storage can be reused from one search to the next.
    std::vector<Health*> out;
    for (auto _ : state) {
        engine.FindObjectsOfType(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(FindObjectsOfTypeAmongMany)->Unit(benchmark::kMicrosecond);

// The tree has 1 root, 9 branches and 9 x 10 leaves, which makes the 100 objects of the label.
// Copying and destroying are timed together, and no copies pile up between iterations.
void InstantiateAndDestroyTree(benchmark::State& state) {
    Engine engine;
    GameObject& tmpl = engine.CreateObject("Tree", nullptr, nullptr);
    for (int i = 0; i < 9; ++i) {
        GameObject& branch = engine.CreateObject("Branch", &tmpl.transform(), nullptr);
        branch.AddComponent<Health>();
        for (int j = 0; j < 10; ++j)
            engine.CreateObject("Leaf", &branch.transform(), nullptr).AddComponent<Armor>();
    }
    for (auto _ : state) {
        GameObject& copy = engine.Instantiate(tmpl, nullptr);
        engine.DestroyImmediate(copy);
    }
    state.SetLabel("100 objects");
}
BENCHMARK(InstantiateAndDestroyTree)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
