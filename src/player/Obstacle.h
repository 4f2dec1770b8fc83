// Obstacle: a hazard. The player's body (tagged "Player") dies on touching it and the level
// fails; anything else that touches it is left alone.
#pragma once

#include "core/Engine.h"

class Obstacle : public eng::Component {
  public:
    void OnCollision(const eng::Collision& collision) override;
};
