/*
 * Scales down the object's particle system once, at creation, and leaves it untouched when reduced
 * motion is off.
 */
#include "collectibles/ReducedMotionParticles.h"

#include <algorithm>
#include <cmath>

#include "game/Settings.h"
#include "motion/ParticleSystem.h"
#include "util/Need.h"

void ReducedMotionParticles::OnCreate() {
    if (!settings::ReducedMotion()) return;
    eng::ParticleSystem& ps =
        util::Need(GetComponent<eng::ParticleSystem>(), "ParticleSystem on this object");
    // A burst of 1 scales to 0.35, which rounds to 0, so the floor of 1 keeps it visible.
    for (eng::ParticleBurst& b : ps.bursts)
        b.count = std::max(1, static_cast<int>(std::lround(b.count * countScale)));
    ps.rateOverTime *= countScale;
    ps.startSpeedMin *= speedScale;
    ps.startSpeedMax *= speedScale;
    ps.gravityModifier *= speedScale;
}
