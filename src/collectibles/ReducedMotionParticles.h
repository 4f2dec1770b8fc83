// Calms the particle system on its object when the player asked for reduced motion: fewer
// particles, slower and less scattered (the end-of-level confetti carries it).
#pragma once

#include <vector>

#include "core/Engine.h"

class ReducedMotionParticles : public eng::Component {
  public:
    /// Multiplies every burst's count (at least one particle stays).
    float countScale = 0.35f;
    /// Multiplies the start speeds and the gravity.
    float speedScale = 0.45f;

    /// Keeps the system's authored settings.
    void OnCreate() override;
    /// Reads the setting each time the object is switched on, before its emission: a pooled
    /// copy follows a setting changed since the level was made.
    void OnEnable() override;

  private:
    bool captured_ = false;
    std::vector<int> burstCounts_;
    float rate_ = 0.0f, speedMin_ = 0.0f, speedMax_ = 0.0f, gravity_ = 0.0f;
};
