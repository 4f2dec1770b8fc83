#include "collectibles/EffectController.h"

#include <algorithm>
#include <vector>

#include "collectibles/BonusGate.h"
#include "collectibles/BonusSection.h"
#include "collectibles/CollectiblePickup.h"
#include "motion/Tween.h"
#include "render/MeshRenderer.h"
#include "util/Need.h"

using util::Need;

namespace {

eng::MeshRenderer& SplashRenderer(eng::GameObject& copy) {
    return Need(copy.GetComponentInChildren<eng::MeshRenderer>(true), "splash MeshRenderer");
}

/// A splash copy with its renderer's own material instance, so fading one leaves the others
/// (and the template) alone; made here, while the level loads.
void PrepareSplashes(EffectPool& pool, const eng::Ref<eng::GameObject>& source, int count) {
    const eng::GameObject* prefab = source.get();
    if (!prefab) return;
    pool.Prepare(*prefab, nullptr, count);
    std::vector<eng::GameObject*> made;
    for (int i = 0; i < count; ++i)
        if (eng::GameObject* copy = pool.Take(nullptr)) made.push_back(copy);
    for (eng::GameObject* copy : made) {
        SplashRenderer(*copy).material();
        copy->SetActive(false);
    }
}

void PrepareBursts(EffectPool& pool, const eng::Ref<eng::GameObject>& source, int count) {
    if (const eng::GameObject* prefab = source.get())
        pool.Prepare(*prefab, nullptr, std::clamp(count, 0, EffectController::kMaxPrepared));
}

}  // namespace

void EffectController::Prepare(const eng::GameObject& level) {
    std::vector<CollectiblePickup*> gems;
    level.GetComponentsInChildren(gems, true);
    std::vector<BonusGate*> gates;
    level.GetComponentsInChildren(gates, true);
    std::vector<BonusSection*> sections;
    level.GetComponentsInChildren(sections, true);
    int bonusHits = static_cast<int>(gates.size());
    for (const BonusSection* s : sections) bonusHits += std::max(s->numSteps, 0);

    PrepareBursts(collect_, collectParticles, static_cast<int>(gems.size()));
    PrepareBursts(spark_, sparkParticles, bonusHits);
    // One end to an attempt: a hazard's burst or a fall's splash.
    PrepareBursts(death_, deathParticles, 1);
    PrepareBursts(smoke_, smokeParticles, 0);
    PrepareSplashes(splash_, splashPrefab, 1);
    PrepareSplashes(enemySplash_, enemySplashPrefab, 0);
}

eng::GameObject& EffectController::Take(EffectPool& pool, const eng::Ref<eng::GameObject>& source,
                                        const char* what) {
    const eng::GameObject& prefab = Need(source.get(), what);
    // A template with no pool yet (an effect the level was not prepared for): one from now on.
    if (!pool.prepared()) pool.Prepare(prefab, nullptr, 0);
    return Need(pool.Take(nullptr), what);
}

eng::Routine EffectController::SwitchOffAfter(eng::Ref<eng::GameObject> copy, float delay) {
    co_await eng::Wait(delay);
    if (eng::GameObject* go = copy.get()) go->SetActive(false);
}

void EffectController::InstantiateDeathParticles(const eng::Vec3& position) {
    // Keeps the template's own rotation: the burst is authored pointing the way it should fly.
    eng::GameObject& copy = Take(death_, deathParticles, "deathParticles");
    copy.transform().SetPosition(position);
    StartRoutine(SwitchOffAfter(&copy, 1.0f));
}

void EffectController::InstantiateCollectParticles(const eng::Vec3& position) {
    Burst(collect_, collectParticles, "collectParticles", position, 1.0f);
}

void EffectController::InstatiateSmokeParticles(const eng::Vec3& position) {
    Burst(smoke_, smokeParticles, "smokeParticles", position, 2.0f);
}

void EffectController::InstantiateSparkParticles(const eng::Vec3& position) {
    Burst(spark_, sparkParticles, "sparkParticles", position, 1.0f);
}

void EffectController::InstantiateSplash(const eng::Vec3& point, const eng::Vec3& normal) {
    Splash(splash_, splashPrefab, "splashPrefab", point, normal);
}

void EffectController::InstantiateEnemySplash(const eng::Vec3& point, const eng::Vec3& normal) {
    Splash(enemySplash_, enemySplashPrefab, "enemySplashPrefab", point, normal);
}

void EffectController::Burst(EffectPool& pool, const eng::Ref<eng::GameObject>& source,
                             const char* what, const eng::Vec3& position, float life) {
    eng::GameObject& copy = Take(pool, source, what);
    copy.transform().SetPositionAndRotation(position, eng::Quat(1, 0, 0, 0));
    StartRoutine(SwitchOffAfter(&copy, life));
}

void EffectController::Splash(EffectPool& pool, const eng::Ref<eng::GameObject>& source,
                              const char* what, const eng::Vec3& point,
                              const eng::Vec3& normal) {
    eng::GameObject& copy = Take(pool, source, what);
    eng::Transform& t = copy.transform();
    // Lifted off the surface so the decal does not fight with it for depth.
    t.SetPosition(point + 0.2f * normal);
    t.SetRotation(eng::math::LookRotation(-normal));
    // A random spin about the facing axis keeps neighbouring splashes from looking stamped.
    float spin = eng::random::Range(-180.0f, 180.0f);
    t.SetRotation(t.rotation() * eng::math::AngleAxis(spin, eng::Vec3(0, 0, 1)));

    eng::MeshRenderer& renderer = SplashRenderer(copy);
    // A reused copy starts opaque again, with the template's colour.
    if (const eng::MeshRenderer* authored =
            Need(source.get(), what).GetComponentInChildren<eng::MeshRenderer>(true))
        if (std::shared_ptr<eng::Material> shared = authored->sharedMaterial())
            renderer.material().color = shared->color;
    eng::Ref<eng::MeshRenderer> r(&renderer);
    eng::Ref<eng::GameObject> self(&copy);
    eng::tween::ToAlpha([r] { return r->material().color; },
                        [r](const eng::Color& c) { r->material().color = c; }, 0.0f, 0.5f, renderer)
        .SetDelay(3.0f)
        .OnComplete([self] {
            if (eng::GameObject* go = self.get()) go->SetActive(false);
        });
}
