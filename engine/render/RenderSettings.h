// Scene-wide look: ambient light, fog and shadow quality. One set per renderer (engine).
#pragma once

#include "core/Math.h"

namespace eng {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    /// Hemisphere ambient: what surfaces facing up and facing down receive (sRGB).
    Color ambientSkyColor{0.55f, 0.62f, 0.72f, 1.0f};
    Color ambientGroundColor{0.36f, 0.33f, 0.30f, 1.0f};
    float ambientIntensity = 1.0f;

    bool fog = false;
    FogMode fogMode = FogMode::Exponential;
    Color fogColor{0.80f, 0.88f, 0.95f, 1.0f};
    /// Exponential modes: per world unit.
    float fogDensity = 0.01f;
    /// Linear mode: distances from the camera, world units.
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;

    /// How far from the camera shadows are drawn, world units.
    float shadowDistance = 80.0f;
    /// Shadow map edge in texels.
    int shadowResolution = 2048;
};

namespace render {
/// The current engine's settings (adds a headless renderer when none is installed).
RenderSettings& Settings();
void SetShadowDistance(float distance);
float ShadowDistance();
}  // namespace render

}  // namespace eng
