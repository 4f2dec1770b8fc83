// DebugDrawWireSphere: a red wire sphere around the object, in the debug overlay (F3), to show
// a reach or a search radius.
#pragma once

#include "core/DebugDraw.h"
#include "core/Engine.h"
#include "core/Transform.h"

class DebugDrawWireSphere : public eng::Component {
  public:
    /// World units.
    float radius = 1.0f;

    void OnDebugDraw(eng::DebugDraw& draw) override {
        draw.WireSphere(transform().position(), radius, eng::Color(1, 0, 0, 1));
    }
};
