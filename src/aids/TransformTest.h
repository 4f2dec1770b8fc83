// TransformTest: drives the object forward at 5 units per second along its own forward axis,
// to try out followers and triggers without playing.
#pragma once

#include "core/Engine.h"
#include "core/Transform.h"

class TransformTest : public eng::Component {
  public:
    void Update(float dt) override { transform().Translate(transform().forward() * (5.0f * dt)); }
};
