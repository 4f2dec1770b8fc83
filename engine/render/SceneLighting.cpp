// A scene's ambient light and fog.
#include "render/SceneLighting.h"

namespace eng {

// Copies one component's ambient and fog values over the shared render settings; the last caller
// wins, and no earlier values are kept for restoring.
void SceneLighting::Apply() const {
    RenderSettings& s = render::Settings();
    s.ambientSkyColor = ambientSkyColor;
    s.ambientGroundColor = ambientGroundColor;
    s.ambientIntensity = ambientIntensity;
    s.fog = fog;
    s.fogMode = fogMode;
    s.fogColor = fogColor;
    s.fogDensity = fogDensity;
    s.fogStartDistance = fogStartDistance;
    s.fogEndDistance = fogEndDistance;
}

}  // namespace eng
