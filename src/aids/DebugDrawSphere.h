// DebugDrawSphere: a small solid red sphere at the object, in the debug overlay (F3), to mark a
// point that has nothing else to show (a connector, a spawn point).
#pragma once

#include "core/DebugDraw.h"
#include "core/Engine.h"
#include "core/Transform.h"

class DebugDrawSphere : public eng::Component {
  public:
    void OnDebugDraw(eng::DebugDraw& draw) override {
        draw.SolidSphere(transform().position(), 0.23f, eng::Color(1, 0, 0, 1));
    }
};
