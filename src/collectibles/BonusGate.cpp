/*
 * Applies the gate's rule to the running flight once, then gives the visible and audible feedback.
 */
#include "collectibles/BonusGate.h"

#include "collectibles/BonusFeedback.h"
#include "collectibles/BonusLauncher.h"
#include "collectibles/Multiplier.h"
#include "physics/Collider.h"
#include "util/Need.h"

void BonusGate::OnTriggerEnter(eng::Collider& other) {
    if (passed || other.gameObject().tag() != "Player") return;
    BonusLauncher* launcher = eng::FindObjectOfType<BonusLauncher>();
    // Returning before passed is set keeps the gate usable: a body that enters ahead of the launch
    // does not use it up.
    if (!launcher || !launcher->launched) return;
    passed = true;
    launcher->PassGate(util::Need(GetComponent<Multiplier>(), "Multiplier on the gate"));
    bonus::Pulse(transform(), 1.2f, 0.3f);
    bonus::Sparks(transform().position());
    bonus::PlaySound(passSound, 0.7f);
}
