// RotateSeeker: spins the object about the world up axis at a constant speed.
#pragma once

#include "core/Engine.h"
#include "core/Handle.h"
#include "core/Transform.h"

class RotateSeeker : public eng::Component {
  public:
    /// Degrees per second about world up (0, 1, 0); positive turns clockwise seen from above.
    float Speed = 20.0f;
    /// The object's own transform, taken when first enabled.
    eng::Ref<eng::Transform> trans;

    void OnFirstEnable() override { trans = &transform(); }
    void Update(float dt) override;
};
