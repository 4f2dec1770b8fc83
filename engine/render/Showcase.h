// The renderer's visual check is the scene file assets/scenes/Showcase.scene.json: a lit floor
// with coloured primitives, shadows, fog, a field of 10,000 instanced props and a particle
// burst. It loads as the scene "Showcase" through content's scene loader.
#pragma once

namespace eng::render {

/// Registers the component types the showcase file uses (render and motion). Loading it also
/// needs content installed on the engine: content::Install(engine, "assets").
void RegisterShowcaseScene();

/// Number of props in the showcase's instanced field and their materials (= draw calls for the
/// field). The scene file holds the numbers; tests and benchmarks check them against these.
constexpr int kShowcaseProps = 10000;
constexpr int kShowcasePropMaterials = 2;

}  // namespace eng::render
