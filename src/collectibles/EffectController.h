// EffectController: spawns one-shot effects (particle bursts, splash decals) at a point in the
// world and removes them after a fixed time. Sits beside the GameController; others reach it
// through the controller's object. Every copy is fresh (not pooled) and lives on its own.
#pragma once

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

    // Positions, points and normals are world space. Particle copies are expected to play on
    // their own as soon as they exist.

    /// At the template's stored rotation, moved to `position`; destroyed 1 s later.
    void InstantiateDeathParticles(const eng::Vec3& position);
    /// At `position` with identity rotation; destroyed 1 s later.
    void InstantiateCollectParticles(const eng::Vec3& position);
    /// At `position` with identity rotation; destroyed 2 s later.
    void InstatiateSmokeParticles(const eng::Vec3& position);
    /// At `position` with identity rotation; destroyed 1 s later.
    void InstantiateSparkParticles(const eng::Vec3& position);
    /// A decal 0.2 units off the surface, facing into it with a random spin; it stays opaque
    /// for 3 s, fades out over 0.5 s and is then destroyed.
    void InstantiateSplash(const eng::Vec3& point, const eng::Vec3& normal);
    /// The same with the enemy's template.
    void InstantiateEnemySplash(const eng::Vec3& point, const eng::Vec3& normal);

  private:
    void Burst(const eng::Ref<eng::GameObject>& source, const char* what, const eng::Vec3& position,
               float life);
    void Splash(const eng::Ref<eng::GameObject>& source, const char* what, const eng::Vec3& point,
                const eng::Vec3& normal);
};
