// ResetPosition: puts the object back where it was first enabled once it strays
// `distanceToReset` units or more from there (rotation and velocity are left alone).
#pragma once

#include "core/Engine.h"

class ResetPosition : public eng::Component {
  public:
    /// World units.
    float distanceToReset = 5.0f;
    /// World position when first enabled.
    eng::Vec3 startPosition{0.0f};

    void OnFirstEnable() override;
    void Update(float dt) override;
};
