// RunnerCameraGroup: puts every runner of the loaded scene into the target group of the
// CameraGroupController on its object, so that a camera following the group keeps the whole race
// in view. For race showcases and levels that frame runners rather than the player.
#pragma once

#include "core/Engine.h"

class RunnerCameraGroup : public eng::Component {
  public:
    /// Adds the runners at full weight, each with a radius of 1.5 units around it.
    void OnFirstEnable() override;
};
