/*
 * Copies the particle system's burst counts, rate, speeds and gravity once at creation, then
 * writes them back, scaled or plain, on each enable. Starting from the copies keeps repeated
 * enabling from compounding the scale.
 */
#include "collectibles/ReducedMotionParticles.h"

#include <algorithm>
#include <cmath>

#include "game/Settings.h"
#include "motion/ParticleSystem.h"
#include "util/Need.h"

void ReducedMotionParticles::OnCreate() {
    const eng::ParticleSystem& ps =
        util::Need(GetComponent<eng::ParticleSystem>(), "ParticleSystem on this object");
    burstCounts_.clear();
    for (const eng::ParticleBurst& b : ps.bursts) burstCounts_.push_back(b.count);
    rate_ = ps.rateOverTime;
    speedMin_ = ps.startSpeedMin;
    speedMax_ = ps.startSpeedMax;
    gravity_ = ps.gravityModifier;
    captured_ = true;
}

void ReducedMotionParticles::OnEnable() {
    // Before the capture the copies are still zero, and writing them would wipe the system's rate,
    // speeds and gravity.
    if (!captured_) return;
    eng::ParticleSystem& ps =
        util::Need(GetComponent<eng::ParticleSystem>(), "ParticleSystem on this object");
    const bool reduced = settings::ReducedMotion();
    const float count = reduced ? countScale : 1.0f, speed = reduced ? speedScale : 1.0f;
    // Bursts added or removed since the capture stay out of range of both lists.
    const size_t n = std::min(burstCounts_.size(), ps.bursts.size());
    // At the default 0.35, 20 particles become 7; 1 rounds to 0 and is raised to 1.
    for (size_t i = 0; i < n; ++i)
        ps.bursts[i].count = reduced ? std::max(1, static_cast<int>(std::lround(
                                                       burstCounts_[i] * countScale)))
                                     : burstCounts_[i];
    // Unscaled, the authored values exactly (no multiply by one).
    ps.rateOverTime = reduced ? rate_ * count : rate_;
    ps.startSpeedMin = reduced ? speedMin_ * speed : speedMin_;
    ps.startSpeedMax = reduced ? speedMax_ * speed : speedMax_;
    ps.gravityModifier = reduced ? gravity_ * speed : gravity_;
}
