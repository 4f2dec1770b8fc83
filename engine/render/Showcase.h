// The renderer's visual check: a lit floor with coloured primitives, shadows, fog, a field of
// 10,000 instanced props and a particle burst. Built by code as the scene "Showcase".
#pragma once

namespace eng::render {

/// Registers the scene "Showcase" with eng::scenes.
void RegisterShowcaseScene();
/// Builds the showcase's objects into the loaded scene now.
void BuildShowcase();

/// Number of props in the instanced field and their materials (= draw calls for the field).
constexpr int kShowcaseProps = 10000;
constexpr int kShowcasePropMaterials = 2;

}  // namespace eng::render
