#include "collectibles/EffectController.h"

#include "motion/Tween.h"
#include "util/Need.h"
#include "render/MeshRenderer.h"

using util::Need;

void EffectController::InstantiateDeathParticles(const eng::Vec3& position) {
    // Keeps the template's own rotation: the burst is authored pointing the way it should fly.
    eng::GameObject& copy = eng::Instantiate(Need(deathParticles.get(), "deathParticles"));
    copy.transform().SetPosition(position);
    eng::Destroy(copy, 1.0f);
}

void EffectController::InstantiateCollectParticles(const eng::Vec3& position) {
    Burst(collectParticles, "collectParticles", position, 1.0f);
}

void EffectController::InstatiateSmokeParticles(const eng::Vec3& position) {
    Burst(smokeParticles, "smokeParticles", position, 2.0f);
}

void EffectController::InstantiateSparkParticles(const eng::Vec3& position) {
    Burst(sparkParticles, "sparkParticles", position, 1.0f);
}

void EffectController::InstantiateSplash(const eng::Vec3& point, const eng::Vec3& normal) {
    Splash(splashPrefab, "splashPrefab", point, normal);
}

void EffectController::InstantiateEnemySplash(const eng::Vec3& point, const eng::Vec3& normal) {
    Splash(enemySplashPrefab, "enemySplashPrefab", point, normal);
}

void EffectController::Burst(const eng::Ref<eng::GameObject>& source, const char* what,
                             const eng::Vec3& position, float life) {
    eng::GameObject& copy =
        eng::Instantiate(Need(source.get(), what), position, eng::Quat(1, 0, 0, 0));
    eng::Destroy(copy, life);
}

void EffectController::Splash(const eng::Ref<eng::GameObject>& source, const char* what,
                              const eng::Vec3& point, const eng::Vec3& normal) {
    eng::GameObject& copy = eng::Instantiate(Need(source.get(), what));
    eng::Transform& t = copy.transform();
    // Lifted off the surface so the decal does not fight with it for depth.
    t.SetPosition(point + 0.2f * normal);
    t.SetRotation(eng::math::LookRotation(-normal));
    // A random spin about the facing axis keeps neighbouring splashes from looking stamped.
    float spin = eng::random::Range(-180.0f, 180.0f);
    t.SetRotation(t.rotation() * eng::math::AngleAxis(spin, eng::Vec3(0, 0, 1)));

    eng::MeshRenderer& renderer =
        Need(copy.GetComponentInChildren<eng::MeshRenderer>(true), "splash MeshRenderer");
    // The renderer's own material instance, so fading this splash leaves the others alone.
    renderer.material();
    eng::Ref<eng::MeshRenderer> r(&renderer);
    eng::Ref<eng::GameObject> self(&copy);
    eng::tween::ToAlpha([r] { return r->material().color; },
                        [r](const eng::Color& c) { r->material().color = c; }, 0.0f, 0.5f, renderer)
        .SetDelay(3.0f)
        .OnComplete([self] {
            if (eng::GameObject* go = self.get()) eng::Destroy(*go);
        });
}
