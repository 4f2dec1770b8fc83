// Light: the scene's directional light (sun). It shines along its transform's forward axis;
// the first enabled light in creation order is used.
#pragma once

#include "core/Component.h"
#include "core/Math.h"

namespace eng {

class Light : public Component {
  public:
    /// As authored (sRGB).
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    /// 0: shadows invisible, 1: shadowed surfaces get ambient light only.
    float shadowStrength = 0.75f;
    /// Depth offset against self-shadowing, in shadow-map texels.
    float shadowBias = 1.5f;

    /// The light the renderer uses, or nullptr.
    static Light* main();
};

}  // namespace eng
