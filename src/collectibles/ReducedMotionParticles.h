// Calms the particle system on its object when the player asked for reduced motion: fewer
// particles, slower and less scattered (the end-of-level confetti carries it).
#pragma once

#include "core/Engine.h"

class ReducedMotionParticles : public eng::Component {
  public:
    /// Multiplies every burst's count (at least one particle stays).
    float countScale = 0.35f;
    /// Multiplies the start speeds and the gravity.
    float speedScale = 0.45f;

    /// Reads the setting when the object is made, before its first emission.
    void OnCreate() override;
};
