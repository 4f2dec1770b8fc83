// ObjectCatcher: a trigger volume under the course that switches off whatever falls into it,
// except objects tagged "Base" or "Sphere". The player falling in dies there: its whole
// ragdoll goes with the death burst and a splash, and the level fails.
#pragma once

#include "core/Engine.h"

class PlayerController;

class ObjectCatcher : public eng::Component {
  public:
    /// Height of the splash above this object's position, world units (its visible top).
    float splashHeight = 2.0f;

    void OnTriggerEnter(eng::Collider& other) override;

  private:
    void CatchPlayer(PlayerController& player);
};
