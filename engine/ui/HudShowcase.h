// The HUD showcase: a level-cleared screen over the sky, built by code, that shows every UI
// feature at once (top bar with level label, coin counter and progress bar with sub-goal marks,
// a sliced panel with shadow, an emoji, a motivation line, the coin reward "<sprite=0> 15+",
// an interactable and a dimmed button, a tap prompt with hand, dot and arrows, a world text).
#pragma once

namespace eng::ui {

/// Registers the scene "HudShowcase" with eng::scenes.
void RegisterHudShowcaseScene();

}  // namespace eng::ui
