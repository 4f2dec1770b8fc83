// AddAfterDelay: raises one target-group member's weight a step per frame until it reaches the
// target weight, then removes itself. Counts frames, not seconds.
#pragma once

#include "core/Engine.h"
#include "vcam/TargetGroup.h"

class AddAfterDelay : public eng::Component {
  public:
    eng::Ref<eng::vcam::TargetGroup> group;
    /// The member whose weight rises.
    eng::Ref<eng::Transform> toBeAdded;
    /// Weight at which the ramp ends (the last step that would reach it is not taken).
    float targetWeight = 1.0f;
    /// Weight added per frame.
    float weightingRate = 0.01f;

    void Update(float dt) override;
};
