// ShadowDistance: sets how far from the camera shadows are drawn when its scene (or level)
// is created. The setting belongs to the renderer, so it holds until something sets it again.
#pragma once

#include "core/Engine.h"
#include "render/RenderSettings.h"

class ShadowDistance : public eng::Component {
  public:
    /// World units from the camera.
    float shadowDistance = 2000.0f;

    void OnCreate() override { eng::render::SetShadowDistance(shadowDistance); }
};
