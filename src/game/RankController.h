// RankController: counts the runners that reach the finish, so that the first one celebrates
// and the later ones do not. Sits on the GameController's object; starts over with every load.
#pragma once

#include <cstdint>

#include "core/Engine.h"

class RankController : public eng::Component {
  public:
    /// Runners that have entered a finish volume so far, minus 1: -1 means none yet.
    int32_t rank = -1;
};
