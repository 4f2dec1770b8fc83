// CPU particle simulation: emission (rate, bursts, shapes), gravity, ageing.
#include "motion/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "core/Transform.h"

namespace eng {

// Simulates particles on the CPU: each step ages and moves the live ones, then emits those that
// the rate and the bursts owe for the step's time window. Play rewinds the cycle clock and
// Simulate advances it, wrapping it when looping and ending the play otherwise. Emission from
// steps and from Emit both end in EmitOne, which samples the shape and holds the maxParticles
// limit. Random draws share one state per system, which SeedIfNeeded must make nonzero before the
// first draw.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o),
      duration(o.duration),
      looping(o.looping),
      playOnCreate(o.playOnCreate),
      simulateInWorldSpace(o.simulateInWorldSpace),
      maxParticles(o.maxParticles),
      startLifetimeMin(o.startLifetimeMin),
      startLifetimeMax(o.startLifetimeMax),
      startSpeedMin(o.startSpeedMin),
      startSpeedMax(o.startSpeedMax),
      startSizeMin(o.startSizeMin),
      startSizeMax(o.startSizeMax),
      startColorMin(o.startColorMin),
      startColorMax(o.startColorMax),
      gravityModifier(o.gravityModifier),
      rateOverTime(o.rateOverTime),
      bursts(o.bursts),
      shape(o.shape),
      shapeRadius(o.shapeRadius),
      shapeAngle(o.shapeAngle),
      shapeBoxSize(o.shapeBoxSize),
      randomSeed(o.randomSeed) {}

void ParticleSystem::SeedIfNeeded() {
    // A fixed seed takes over as soon as it is set (content sets fields after creation).
    if (randomSeed != 0 && randomSeed != seededFrom_) {
        rng_ = randomSeed;
        seededFrom_ = randomSeed;
    }
    if (rng_ != 0) return;
    if (Engine* e = Engine::TryCurrent()) rng_ = static_cast<uint32_t>(e->effectsRng()());
    if (rng_ == 0) rng_ = 0x9e3779b9u;
}

float ParticleSystem::Random01() {
    // xorshift32: cheap, and each system keeps its own stream.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, and dividing by 2^24 - 1 gives a range with both 0 and
    // 1 included.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777215.0f);
}

void ParticleSystem::Play() {
    if (randomSeed != 0) seededFrom_ = 0;  // each play of a fixed seed repeats the same effect
    SeedIfNeeded();
    playing_ = true;
    fresh_ = true;
    cycleTime_ = 0.0f;
    emitCarry_ = 0.0f;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    fresh_ = false;
    if (clear) particles_.clear();
}

int ParticleSystem::PeakParticles() const {
    // A steady rate keeps rate x lifetime alive; a burst lives on into the next cycles.
    const float life = std::max(0.0f, std::max(startLifetimeMin, startLifetimeMax));
    double peak = std::ceil(std::max(0.0f, rateOverTime) * life) + 1.0;
    // Counts the cycles whose bursts can overlap. With a lifetime of 2.5 s and a duration of 1 s
    // it is 1 + 3 = 4, so a burst of 10 adds 40. The floor on duration avoids a division by zero.
    const double cycles = 1.0 + std::ceil(life / std::max(duration, 1e-3f));
    for (const ParticleBurst& b : bursts) peak += std::max(0, b.count) * cycles;
    // The limit is applied while still in double, so a huge rate cannot overflow the int.
    return static_cast<int>(std::min(peak, static_cast<double>(std::max(0, maxParticles))));
}

void ParticleSystem::OnPrepare() {
    // At load, for systems on objects switched on later in play.
    particles_.reserve(static_cast<size_t>(PeakParticles()));
}

void ParticleSystem::OnEnable() {
    // Room for the most particles this system can have alive, so that playing it allocates
    // nothing (it first plays mid-game: a jump's dust, a pooled effect).
    particles_.reserve(static_cast<size_t>(PeakParticles()));
    if (playOnCreate) Play();
}

void ParticleSystem::OnDisable() {
    Stop(true);
}

void ParticleSystem::Update(float dt) {
    // Particles are for the eye: a run that draws no frame (headless) makes none, and only
    // keeps the emitter's clock, so that isPlaying and time read as they would.
    if (!Engine::Current().framesDrawn()) {
        particles_.clear();
        AdvanceClock(dt);
        return;
    }
    Simulate(dt);
}

void ParticleSystem::AdvanceClock(float dt) {
    if (!playing_) return;
    fresh_ = false;
    const float cycle = duration > 0.0f ? duration : 0.0f;
    const double to = static_cast<double>(cycleTime_) + dt;
    if (to < cycle) {
        cycleTime_ = static_cast<float>(to);
    } else if (looping && cycle > 0.0f) {
        cycleTime_ = static_cast<float>(std::fmod(to - cycle, static_cast<double>(cycle)));
    } else {
        playing_ = false;
        cycleTime_ = cycle;
    }
}

void ParticleSystem::Emit(int count) {
    // Emit may come before any Play, so it has to seed for itself.
    SeedIfNeeded();
    Transform& t = transform();
    Mat4 m = t.localToWorldMatrix();
    Quat r = t.rotation();
    for (int i = 0; i < count; ++i) EmitOne(m, r);
}

void ParticleSystem::EmitOne(const Mat4& toWorld, const Quat& worldRotation) {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Vec3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
    switch (static_cast<EmitterShape>(shape)) {
        case EmitterShape::Sphere: {
            float z = RandomRange(-1.0f, 1.0f);
            float a = Random01() * 2.0f * math::kPi;
            float rxy = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = Vec3(rxy * std::cos(a), rxy * std::sin(a), z);
            // A uniform z and angle give an even spread of directions. The cube root evens out the
            // density by volume: a draw of 0.125 lands at half the radius, which encloses an
            // eighth of the sphere.
            pos = dir * (shapeRadius * std::cbrt(Random01()));
            break;
        }
        case EmitterShape::Box:
            pos =
                Vec3(RandomRange(-0.5f, 0.5f), RandomRange(-0.5f, 0.5f), RandomRange(-0.5f, 0.5f)) *
                shapeBoxSize;
            break;
        case EmitterShape::Cone:
        default: {
            // A point on the base disc; the farther out, the more the direction leans outwards.
            float f = std::sqrt(Random01());
            float a = Random01() * 2.0f * math::kPi;
            float theta = shapeAngle * math::kDeg2Rad * f;
            pos = Vec3(std::cos(a), std::sin(a), 0.0f) * (shapeRadius * f);
            dir =
                Vec3(std::sin(theta) * std::cos(a), std::sin(theta) * std::sin(a), std::cos(theta));
            break;
        }
    }
    Particle p;
    float speed = RandomRange(startSpeedMin, startSpeedMax);
    if (simulateInWorldSpace) {
        p.position = Vec3(toWorld * Vec4(pos, 1.0f));
        // Only the rotation is applied to the velocity, so scaling the emitter moves the start
        // points but does not change the speed.
        p.velocity = worldRotation * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.size = RandomRange(startSizeMin, startSizeMax);
    // One draw blends all channels, so colours stay on the line between the two ends.
    p.color = startColorMin + (startColorMax - startColorMin) * Random01();
    p.lifetime = RandomRange(startLifetimeMin, startLifetimeMax);
    p.age = 0.0f;
    if (p.lifetime > 0.0f) particles_.push_back(p);
}

void ParticleSystem::EmitBursts(double from, double to, bool inclusiveFrom, const Mat4& m,
                                const Quat& r) {
    for (const ParticleBurst& b : bursts) {
        double t = b.time;
        // The window leaves out its start and includes its end, so a burst on the border of two
        // steps fires once. The start is included only for a fresh play or a new cycle, where a
        // burst at time 0 is due.
        if ((inclusiveFrom ? t >= from : t > from) && t <= to)
            for (int i = 0; i < b.count; ++i) EmitOne(m, r);
    }
}

void ParticleSystem::Simulate(float dt) {
    Transform& t = transform();
    Vec3 g(0.0f, -9.81f * gravityModifier, 0.0f);
    // Local particles need world down expressed in the emitter's own axes, or gravity would turn
    // with the emitter.
    if (!simulateInWorldSpace) g = t.InverseTransformDirection(g);
    Vec3 dv = g * dt;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, which is cheap but does not keep the order. The
            // index stays put so that the moved particle is still updated in this step.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += dv;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_) return;
    SeedIfNeeded();
    Mat4 m = t.localToWorldMatrix();
    Quat r = t.rotation();
    double from = cycleTime_;
    double to = from + dt;
    bool inclusive = fresh_;
    fresh_ = false;
    float cycle = duration > 0.0f ? duration : 0.0f;
    // Emission belongs to the cycle's time window; a loop wraps into the next cycle.
    double emitTo = looping || to <= cycle ? to : cycle;
    float rateTime = static_cast<float>(emitTo - from);
    if (!looping && from >= cycle) rateTime = 0.0f;
    EmitBursts(from, std::min<double>(to, cycle), inclusive, m, r);
    emitCarry_ += rateOverTime * std::max(0.0f, rateTime);
    // Whole particles are emitted and the fraction is kept, so low rates survive short steps: 10
    // per second at 0.016 s adds 0.16 a step, and the seventh step reaches 1.12, emits one and
    // keeps 0.12.
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    for (int i = 0; i < n; ++i) EmitOne(m, r);
    if (to >= cycle) {
        if (looping && cycle > 0.0f) {
            // The time past the end becomes the position in the new cycle: a step to 1.25 with a
            // cycle of 1 leaves 0.25, and bursts from 0 to 0.25 fire now.
            double rest = std::fmod(to - cycle, static_cast<double>(cycle));
            EmitBursts(0.0, rest, true, m, r);
            cycleTime_ = static_cast<float>(rest);
        } else {
            playing_ = false;  // the cycle is over; particles fly on
            cycleTime_ = cycle;
        }
    } else {
        cycleTime_ = static_cast<float>(to);
    }
}

}  // namespace eng
