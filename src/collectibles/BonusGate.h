// BonusGate: makes a multiplier gate (Multiplier, on the same object) part of the bonus flight.
// When the flung ragdoll's body passes through the gate's trigger, the gate's rule is applied to
// the multiplier the flight carries; the gate swells, sparks and sounds.
#pragma once

#include "core/Engine.h"

namespace eng {
class AudioClip;
}

class BonusGate : public eng::Component {
public:
    const eng::AudioClip* passSound = nullptr;
    /// Set once the body has passed: a gate counts once.
    bool passed = false;

    void OnTriggerEnter(eng::Collider& other) override;
};
