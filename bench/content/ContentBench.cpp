// Content building costs: parsing scene and prefab text, building "Main" from its parsed
// document (every retry of a level reloads it), building a 300-object level prefab, and the
// retry as a whole: "Main" plus a copy of the level template.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "TempAssets.h"
#include "TestTypes.h"
#include "content/ObjectReader.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

// The fields are spliced in right after the type, so a non-empty argument must start with a comma.
// An empty one gives just {"type": "Probe"}.
std::string Probe(const std::string& fields) {
    return R"({"type": "Probe")" + fields + "}";
}

// "Main": a controller, a HUD canvas of 30 elements with references between them, and helpers.
std::string MainScene() {
    std::string hud;
    // Each item sits 10 units above the one before, so Item3 is at [0, 30, 0]. All of them target
    // Canvas/Item0, Item0 itself included.
    for (int i = 0; i < 30; ++i) {
        if (i) hud += ",";
        hud += R"({"name": "Item)" + std::to_string(i) + R"(", "transform": {"position": [0, )" +
               std::to_string(i * 10) + R"(, 0]}, "components": [)" +
               Probe(R"(, "label": "item", "target": "Canvas/Item0", "tint": "#ffcc00")") + "]}";
    }
    // References are paths by name: Canvas/Item3, Item7 and Item1 must be among the items
    // generated above, so lowering the count below 8 leaves the controller pointing at nothing.
    return R"({"objects": [
      {"name": "GameController", "components": [)" +
           Probe(
               R"(, "count": 4, "target": "Canvas/Item3", "peer": "Canvas/Item7", "template": "prefabs/level.prefab.json",
                    "onHit": [{"target": "Canvas/Item1", "component": "Probe", "method": "Ping"}])") +
           R"(]},
      {"name": "InputHub", "components": [)" +
           Probe("") + R"(]},
      {"name": "Pool", "components": [)" +
           Probe(R"(, "template": "prefabs/coin.prefab.json")") + R"(]},
      {"name": "Canvas", "layer": "UI", "children": [)" +
           hud + R"(]},
      {"name": "Light", "transform": {"rotation": [50, -30, 0]}},
      {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 5, -10]}}
    ]})";
}

// A level of 300 objects: 100 nested coin instances (2 objects each) and 100 pieces.
std::string LevelPrefab() {
    // Below the root there are 2 objects here, 100 coins of 2 objects and 98 pieces: 2 + 200 + 98
    // = 300. The ragdoll comes first without a comma, which is why each later child starts with
    // one.
    std::string children = R"({"name": "Ragdoll", "children": [{"name": "Head"}]})";
    for (int i = 0; i < 100; ++i)
        children += R"(, {"prefab": "prefabs/coin.prefab.json", "transform": {"position": [)" +
                    std::to_string(i) +
                    R"(, 1, 0]}, "overrides": {"": {"components": {"Probe": {"count": 2}}}}})";
    for (int i = 0; i < 98; ++i)
        children += R"(, {"name": "Piece)" + std::to_string(i) +
                    R"(", "layer": "StickableRed", "transform": {"position": [)" +
                    std::to_string(i) + R"(, 0, 0], "rotation": [0, 0, 30]}, "components": [)" +
                    Probe(R"(, "mask": ["StickableRed"], "peer": "Level/Piece0")") + "]}";
    return R"({"root": {"name": "Level", "children": [)" + children + "]}}";
}

// Shared setup: the three documents go to a temporary folder, the content system is installed on
// it, and the level template and "Main" are loaded once so that the timed loops start from loaded
// content.
struct Fixture {
    Fixture()
        : tmp(TempAssets::Files{
              {"scenes/Main.scene.json", MainScene()},
              {"prefabs/level.prefab.json", LevelPrefab()},
              {"prefabs/coin.prefab.json",
               R"({"root": {"name": "Coin", "components": [{"type": "Probe", "target": "Coin/Sparkle"}], "children": [{"name": "Sparkle"}]}})"},
          }) {
        // The documents name the Probe type, so the types are registered before anything is
        // loaded.
        RegisterTestTypes();
        log::SetEcho(false);
        db = &content::Install(world.engine(), tmp.root());
        level = db->Load<content::PrefabAsset>("prefabs/level.prefab.json");
        world.Load("Main");  // parses and caches the document
    }
    // Declared before the world, so the world is destroyed first and the folder it was given
    // outlives it.
    TempAssets tmp;
    TestWorld world;
    // Both pointers are borrowed from the content system; the fixture never deletes them.
    content::AssetDatabase* db;
    const content::PrefabAsset* level;
};

// The text is built once outside the loop, so only parsing is timed. Iterations times text size
// lets the library report bytes per second.
void BM_ParseMain(benchmark::State& state) {
    std::string text = MainScene();
    for (auto _ : state) benchmark::DoNotOptimize(content::ParseJson(text, "Main"));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseMain)->Unit(benchmark::kMicrosecond);

void BM_ParseLevel(benchmark::State& state) {
    std::string text = LevelPrefab();
    for (auto _ : state) benchmark::DoNotOptimize(content::ParseJson(text, "Level"));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseLevel)->Unit(benchmark::kMicrosecond);

// The fixture has already loaded "Main" once, so the loop measures building objects and not the
// first parse. The object count is read after the last load.
void BM_BuildMain(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) f.world.Load("Main");
    state.counters["objects"] = static_cast<double>(f.world.engine().activeScene().objectCount());
}
BENCHMARK(BM_BuildMain)->Unit(benchmark::kMicrosecond);

// Builds the level's objects straight from the parsed document into the template scene, without
// going through the loaded prefab asset.
void BM_BuildLevelTemplateFromDocument(benchmark::State& state) {
    Fixture f;
    const content::Json& doc = f.db->Document("prefabs/level.prefab.json");
    Engine& e = f.world.engine();
    for (auto _ : state) {
        // A fresh context for every build, so no reading state carries over from the previous
        // iteration.
        content::ReadContext c("level", f.db);
        GameObject& root = content::ObjectReader(e, c, &e.templateScene()).ReadPrefab(doc);
        // The built tree is destroyed with the clock stopped: the template scene does not grow
        // from one iteration to the next, and the cost of destruction stays out of the result.
        state.PauseTiming();
        e.DestroyImmediate(root);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildLevelTemplateFromDocument)->Unit(benchmark::kMicrosecond);

// One retry: "Main" reloaded from its parsed document, the level copied from its template.
void BM_RetryMainPlusLevel(benchmark::State& state) {
    Fixture f;
    size_t objects = 0;
    for (auto _ : state) {
        f.world.Load("Main");
        // Copies the template the fixture loaded, so neither reading nor parsing the level is part
        // of a retry. The count is taken right after, while both "Main" and the copy are there.
        Instantiate(*f.level->root);
        objects = f.world.engine().activeScene().objectCount();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_RetryMainPlusLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace eng::testing

BENCHMARK_MAIN();
