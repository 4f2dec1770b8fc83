// ParticleSystem: a CPU-simulated emitter of camera-facing particles (bursts and a steady rate).
// The renderer draws particles() as instanced quads; this module only simulates them, and only
// while frames are drawn (Engine::framesDrawn): headless, an emitter keeps its clock, no particles.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"

namespace eng {

/// One live particle. Position is world space when the system simulates in world space,
/// otherwise local to the system's transform.
struct Particle {
    Vec3 position{0.0f};
    float size = 1.0f;  ///< edge length of the quad, world units
    Color color{1.0f};
    Vec3 velocity{0.0f};  ///< units per second, same space as position
    float age = 0.0f;     ///< seconds since emission
    float lifetime = 1.0f;
};

/// Where new particles start and which way they head.
enum class EmitterShape : int {
    Sphere = 0,  ///< anywhere inside a sphere of shapeRadius, heading outwards
    Cone = 1,    ///< on a disc of shapeRadius, heading along +Z within shapeAngle of the axis
    Box = 2,     ///< anywhere inside shapeBoxSize, heading along +Z
};

/// A number of particles emitted at once, `time` seconds into each emission cycle.
struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
};

class ParticleSystem : public Component {
  public:
    ParticleSystem() = default;
    /// Copies the settings; a copy starts without particles and not playing.
    ParticleSystem(const ParticleSystem& other);

    // Settings (public so content files can set them).
    float duration = 1.0f;     ///< seconds of one emission cycle
    bool looping = true;       ///< start another cycle when one ends
    bool playOnCreate = true;  ///< plays whenever the object becomes active (pools re-enable)
    bool simulateInWorldSpace = true;  ///< particles stay put when the emitter moves
    int maxParticles = 1000;           ///< emission beyond this many live particles is dropped
    float startLifetimeMin = 1.0f, startLifetimeMax = 1.0f;  ///< seconds
    float startSpeedMin = 5.0f, startSpeedMax = 5.0f;        ///< units per second
    float startSizeMin = 1.0f, startSizeMax = 1.0f;
    Color startColorMin{1.0f}, startColorMax{1.0f};  ///< a random blend of the two per particle
    float gravityModifier = 0.0f;  ///< multiple of 9.81 units/s^2 downwards (world -Y)
    float rateOverTime = 10.0f;    ///< particles per second while emitting
    std::vector<ParticleBurst> bursts;
    int shape = static_cast<int>(EmitterShape::Cone);  ///< an EmitterShape
    float shapeRadius = 1.0f;
    float shapeAngle = 25.0f;  ///< cone half-angle, degrees
    Vec3 shapeBoxSize{1.0f};
    /// Fixed seed for the particle randomness (every Play repeats the same particles);
    /// 0 draws a seed from the engine's effects stream (Engine::effectsRng), never from the
    /// game's own random numbers.
    uint32_t randomSeed = 0;

    /// Starts (or restarts) emission from the beginning of a cycle.
    void Play();
    /// Stops emitting; live particles fly on until their lifetime ends unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    /// Emits `count` particles now (playing or not), within maxParticles.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    /// Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    /// Seconds into the current emission cycle.
    float time() const { return cycleTime_; }

    /// The live particles, for drawing. Valid until the next simulation step.
    const std::vector<Particle>& particles() const { return particles_; }

    /// Advances the simulation by dt seconds (called every frame; tests may call it directly).
    void Simulate(float dt);
    /// The most particles the settings can keep alive at once (at most maxParticles); the
    /// system makes room for that many when enabled, so emitting allocates nothing.
    int PeakParticles() const;

    void OnPrepare() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;

  private:
    float Random01();
    float RandomRange(float a, float b) { return a + (b - a) * Random01(); }
    void EmitOne(const Mat4& toWorld, const Quat& worldRotation);
    void EmitBursts(double from, double to, bool inclusiveFrom, const Mat4& toWorld,
                    const Quat& worldRotation);
    void SeedIfNeeded();
    void AdvanceClock(float dt);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycleTime_ = 0.0f;
    float emitCarry_ = 0.0f;  // fraction of a particle owed by the rate
    uint32_t rng_ = 0;
    uint32_t seededFrom_ = 0;
    bool fresh_ = false;  // played since the last step: bursts at time 0 are still due
};

}  // namespace eng
