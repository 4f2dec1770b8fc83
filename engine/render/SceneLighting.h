// SceneLighting: a scene's ambient light and fog, applied to the renderer when it is enabled
// (scene files carry their look with them).
#pragma once

#include "core/Component.h"
#include "render/RenderSettings.h"

namespace eng {

class SceneLighting : public Component {
  public:
    Color ambientSkyColor = RenderSettings{}.ambientSkyColor;
    Color ambientGroundColor = RenderSettings{}.ambientGroundColor;
    float ambientIntensity = RenderSettings{}.ambientIntensity;
    bool fog = RenderSettings{}.fog;
    FogMode fogMode = RenderSettings{}.fogMode;
    Color fogColor = RenderSettings{}.fogColor;
    float fogDensity = RenderSettings{}.fogDensity;
    float fogStartDistance = RenderSettings{}.fogStartDistance;
    float fogEndDistance = RenderSettings{}.fogEndDistance;

    /// Copies the fields into render::Settings() (the shadow distance is left alone).
    void Apply() const;
    void OnEnable() override { Apply(); }
};

}  // namespace eng
