// RemoveAfterDelay: lowers one target-group member's weight a step per frame; once it would
// fall below the threshold, the member leaves the group, its object is destroyed, and so is
// this component. Counts frames, not seconds.
#pragma once

#include "core/Engine.h"
#include "vcam/TargetGroup.h"

class RemoveAfterDelay : public eng::Component {
  public:
    eng::Ref<eng::vcam::TargetGroup> group;
    /// The member whose weight falls; its whole object is destroyed at the end.
    eng::Ref<eng::Transform> toBeDeleted;
    /// Weight taken away per frame.
    float decayRate = 0.01f;
    /// The member is removed once its weight would fall below this.
    float decayThreshold = 0.05f;

    void Update(float dt) override;
};
