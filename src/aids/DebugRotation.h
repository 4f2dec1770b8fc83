// DebugRotation: logs every frame how upright the object stands (its up axis against world up):
// 1 upright, 0 on its side, -1 upside down.
#pragma once

#include "core/Engine.h"

class DebugRotation : public eng::Component {
  public:
    void Update(float dt) override;
};
