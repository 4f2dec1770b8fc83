// CollectiblePickup: makes a collectible (a gem) something the ragdoll picks up. Touched by any
// part of the ragdoll, it bursts, disappears, and its value (the Collectible's) flies into the
// coin counter as added points.
#pragma once

#include "core/Engine.h"

class CollectiblePickup : public eng::Component {
public:
    /// Set once picked up: a collectible counts once.
    bool picked = false;

    void OnTriggerEnter(eng::Collider& other) override;
};
