// EffectController: one-shot effects (particle bursts, splash decals) at a point in the world,
// switched off again after a fixed time. Sits beside the GameController; others reach it
// through the controller's object. Each kind comes from its own pool of copies made while the
// level loads (Prepare), so firing one in play makes no object.
#pragma once

#include "collectibles/EffectPool.h"
#include "core/Engine.h"

class EffectController : public eng::Component {
  public:
    // Templates set in the scene. The splash templates need a MeshRenderer whose material's
    // main colour carries the alpha that fades.
    eng::Ref<eng::GameObject> splashPrefab;
    eng::Ref<eng::GameObject> enemySplashPrefab;
    eng::Ref<eng::GameObject> deathParticles;
    eng::Ref<eng::GameObject> collectParticles;
    eng::Ref<eng::GameObject> sparkParticles;
    eng::Ref<eng::GameObject> smokeParticles;

    /// Most copies of one burst made ahead; a level that fires more at once makes them then.
    static constexpr int kMaxPrepared = 8;

    /// Makes the copies the built level can use: a burst for each gem and each bonus gate or
    /// step (up to kMaxPrepared), one death burst and one splash. Templates not set get none.
    void Prepare(const eng::GameObject& level);

    // Positions, points and normals are world space. Particle copies play as soon as they are
    // switched on.

    /// At the template's stored rotation, moved to `position`; switched off 1 s later.
    void InstantiateDeathParticles(const eng::Vec3& position);
    /// At `position` with identity rotation; switched off 1 s later.
    void InstantiateCollectParticles(const eng::Vec3& position);
    /// At `position` with identity rotation; switched off 2 s later.
    void InstatiateSmokeParticles(const eng::Vec3& position);
    /// At `position` with identity rotation; switched off 1 s later.
    void InstantiateSparkParticles(const eng::Vec3& position);
    /// A decal 0.2 units off the surface, facing into it with a random spin; it stays opaque
    /// for 3 s, fades out over 0.5 s and is then switched off.
    void InstantiateSplash(const eng::Vec3& point, const eng::Vec3& normal);
    /// The same with the enemy's template.
    void InstantiateEnemySplash(const eng::Vec3& point, const eng::Vec3& normal);

    /// The pools, for tests: copies made and in use.
    const EffectPool& collectPool() const { return collect_; }
    const EffectPool& sparkPool() const { return spark_; }
    const EffectPool& splashPool() const { return splash_; }

  private:
    eng::GameObject& Take(EffectPool& pool, const eng::Ref<eng::GameObject>& source,
                          const char* what);
    void Burst(EffectPool& pool, const eng::Ref<eng::GameObject>& source, const char* what,
               const eng::Vec3& position, float life);
    void Splash(EffectPool& pool, const eng::Ref<eng::GameObject>& source, const char* what,
                const eng::Vec3& point, const eng::Vec3& normal);
    eng::Routine SwitchOffAfter(eng::Ref<eng::GameObject> copy, float delay);

    EffectPool death_, collect_, spark_, smoke_, splash_, enemySplash_;
};
