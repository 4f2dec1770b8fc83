// Makes the UI loadable from files: component fields and methods for events, the enumerations,
// the "SpriteAtlas" asset kind (sprites/*.atlas.json), sprite references written
// "sprites/ui.atlas.json#coin", and the properties animation clips may key.
#pragma once

namespace eng::ui {

/// Registers every UI type with the content module and the animation system. Run after the
/// core types (RectTransform takes over Transform's fields); may run again.
void RegisterUiTypes();

}  // namespace eng::ui
