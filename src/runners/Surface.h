// Surface: a numbered piece of a runner track (a floor, a wall, the finish). Runners aim for
// surfaces with a higher index than the one they last touched. Every collider on the physics
// layer "Surface", and every collider tagged "Surface" or "Finish" that runners reach, has one.
#pragma once

#include <cstdint>

#include "core/Engine.h"

class Surface : public eng::Component {
  public:
    /// Place of this surface in the track's chain, from 0 where the runners start.
    int32_t index = 0;
};
