// DebugDrawLine: a red line 50 units along the object's forward axis, in the debug overlay (F3),
// to see where something points while building a level.
#pragma once

#include "core/DebugDraw.h"
#include "core/Engine.h"
#include "core/Transform.h"

class DebugDrawLine : public eng::Component {
  public:
    void OnDebugDraw(eng::DebugDraw& draw) override {
        const eng::Vec3 from = transform().position();
        draw.Line(from, from + transform().forward() * 50.0f, eng::Color(1, 0, 0, 1));
    }
};
