// PhysicsSettings: a scene's own physics settings, applied when the scene's objects are
// created (every scene starts from the defaults).
#pragma once

#include "core/Component.h"
#include "core/Math.h"

namespace eng {

class PhysicsSettings : public Component {
  public:
    /// World gravity for this scene, units/s².
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    /// Whether queries that leave it to the settings see trigger colliders.
    bool queriesHitTriggers = true;

    void OnCreate() override;
};

}  // namespace eng
