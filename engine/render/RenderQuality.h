// How much detail the 3D scene is drawn with. The HUD and the other 2D passes are always drawn
// at the screen's full size, whatever the scene's scale.
#pragma once

namespace eng::render {

struct RenderQuality {
    /// The scene's drawing size as a share of the screen's pixels on each side (0.25 to 1);
    /// below 1 the scene is scaled up to the screen before the HUD is drawn over it.
    float sceneScale = 1.0f;
    /// Multisampling of the scene (1: none); at most what the display offers.
    int samples = 4;
    /// The largest shadow map edge (texels) drawn, whatever RenderSettings asks for; 0: no
    /// shadows at all (no shadow pass).
    int maxShadowResolution = 8192;
    bool operator==(const RenderQuality&) const = default;
};

}  // namespace eng::render
