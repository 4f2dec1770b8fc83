// One-shot effects and the blood sound: where copies appear, how long they are seen, how
// splashes face and fade, that a copy once used is used again, and which source plays the sound.
#include <gtest/gtest.h>

#include <functional>

#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "collectibles/AudioController.h"
#include "collectibles/EffectController.h"
#include "collectibles/ReducedMotionParticles.h"
#include "core/TestWorld.h"
#include "game/Settings.h"
#include "motion/ParticleSystem.h"
#include "render/MeshRenderer.h"

using namespace eng;

namespace {

// Gives each test a controller whose burst and splash fields are filled with templates. Those live
// in the template scene while copies appear in the active one, so counting copies never counts a
// template.
class Effects : public testing::Test {
  protected:
    // The second argument sets steps of 0.02 s. The waits below are chosen a step or more to
    // either side of a limit, so rounding in the summed time does not decide a test.
    TestWorld w{EngineConfig{}, 0.02f};
    EffectController* fx = nullptr;
    std::shared_ptr<Material> shared = std::make_shared<Material>();

    void SetUp() override {
        fx = w.Create("GameController").AddComponent<EffectController>();
        fx->deathParticles = &Template("Death", math::Euler(0, 30, 0));
        fx->collectParticles = &Template("Collect", math::Euler(10, 0, 0));
        fx->smokeParticles = &Template("Smoke", math::Euler(0, 0, 40));
        fx->sparkParticles = &Template("Spark", math::Euler(0, 90, 0));
        shared->color = Color(0.8f, 0.1f, 0.1f, 1.0f);
        // Both splash templates carry a renderer on the same shared material, since a splash fades
        // through its colour. The name decides which field of the controller is filled.
        for (const char* name : {"Splash", "EnemySplash"}) {
            GameObject& t = Template(name, Quat(1, 0, 0, 0));
            t.AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
            (std::string(name) == "Splash" ? fx->splashPrefab : fx->enemySplashPrefab) = &t;
        }
        // The templates are all assigned before this step, so the controller starts with every
        // field in place.
        w.Step(1);
    }

    GameObject& Template(const char* name, const Quat& rotation) {
        Engine& e = w.engine();
        e.SetBuildScene(&e.templateScene());
        GameObject& t = e.CreateObject(name, nullptr, nullptr);
        // The odd position makes a copy that was never moved to its point easy to tell from one
        // that was. The rotations passed in serve the same end for the bursts.
        t.transform().SetPositionAndRotation({7, 7, 7}, rotation);
        e.SetBuildScene(nullptr);
        return t;
    }

    /// The copies of a template that are switched on: those seen.
    std::vector<GameObject*> Copies(const std::string& name) {
        std::vector<GameObject*> out;
        // Copies are found by the template's exact name among the scene's root objects. One that
        // has had its time stays in the scene switched off, so the active flag is what separates
        // seen from waiting.
        for (Transform* t : w.engine().activeScene().roots())
            if (t->gameObject().name() == name && t->gameObject().activeSelf())
                out.push_back(&t->gameObject());
        return out;
    }

    float Alpha(GameObject& splash) {
        return splash.GetComponent<MeshRenderer>()->material().color.a;
    }
};

}  // namespace

TEST_F(Effects, BurstsAppearAtThePointAndAreGoneAfterTheirTime) {
    struct Case {
        const char* name;
        std::function<void(const Vec3&)> spawn;
        float life;
        Quat rotation;  // the death burst keeps its template's rotation, the others none
    } cases[] = {
        {"Death", [&](const Vec3& p) { fx->InstantiateDeathParticles(p); }, 1.0f,
         math::Euler(0, 30, 0)},
        {"Collect", [&](const Vec3& p) { fx->InstantiateCollectParticles(p); }, 1.0f,
         Quat(1, 0, 0, 0)},
        {"Smoke", [&](const Vec3& p) { fx->InstatiateSmokeParticles(p); }, 2.0f, Quat(1, 0, 0, 0)},
        {"Spark", [&](const Vec3& p) { fx->InstantiateSparkParticles(p); }, 1.0f, Quat(1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 at(1.5f, -2.0f, 3.25f);
        c.spawn(at);
        auto copies = Copies(c.name);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0]->transform().position(), at);
        EXPECT_LT(math::Angle(copies[0]->transform().rotation(), c.rotation), 0.01f);
        // Looked at shortly before and shortly after the end: a burst of 1 s is still seen at 0.96
        // s and gone at 1.02 s.
        w.Advance(c.life - 0.04f);
        EXPECT_EQ(Copies(c.name).size(), 1u);
        w.Advance(0.06f);
        EXPECT_TRUE(Copies(c.name).empty());
        // Fired again: the same copy, at the new point, seen again.
        const int64_t made = w.engine().time().objectsMade;
        c.spawn(-at);
        auto again = Copies(c.name);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0], copies[0]);
        EXPECT_EQ(again[0]->transform().position(), -at);
        EXPECT_EQ(w.engine().time().objectsMade, made);
        // Lets the second burst run out as well, so no copy is left on when the next case begins.
        w.Advance(c.life + 0.06f);
    }
}

TEST_F(Effects, ASplashLiesOffTheSurfaceFacingIntoItWithARandomSpin) {
    // A fixed seed makes both spins repeatable, so the check that they differ cannot fail by
    // chance.
    random::Seed(7);
    fx->InstantiateSplash({0, 0, 0}, {0, 1, 0});
    fx->InstantiateSplash({0, 0, 0}, {0, 1, 0});
    fx->InstantiateEnemySplash({2, 1, 0}, {1, 0, 0});
    auto splashes = Copies("Splash");
    ASSERT_EQ(splashes.size(), 2u);
    for (GameObject* s : splashes) {
        // A splash sits 0.2 along the normal from the point hit, and its forward axis is the
        // normal turned round. For the enemy splash below, x = 2 and normal (1, 0, 0) give x =
        // 2.2.
        EXPECT_LT(glm::distance(s->transform().position(), Vec3(0, 0.2f, 0)), 1e-6f);
        EXPECT_LT(glm::distance(s->transform().forward(), Vec3(0, -1, 0)), 1e-5f);
    }
    // Same point and normal: they differ only by a turn about the facing axis.
    const Quat a = splashes[0]->transform().rotation(), b = splashes[1]->transform().rotation();
    // The turn has to be clearly above zero before its axis is taken, since a turn of nearly
    // nothing has no meaningful axis.
    EXPECT_GT(math::Angle(a, b), 0.1f);
    // inverse(a) * b is the turn from one splash to the other, seen in the first one's own frame,
    // where the facing axis is z. The absolute value allows a spin either way round.
    const Vec3 spinAxis = glm::axis(glm::inverse(a) * b);
    EXPECT_GT(std::fabs(spinAxis.z), 0.9999f);

    auto enemy = Copies("EnemySplash");
    ASSERT_EQ(enemy.size(), 1u);
    EXPECT_LT(glm::distance(enemy[0]->transform().position(), Vec3(2.2f, 1, 0)), 1e-6f);
    EXPECT_LT(glm::distance(enemy[0]->transform().forward(), Vec3(-1, 0, 0)), 1e-5f);
}

TEST_F(Effects, ASplashStaysOpaqueForThreeSecondsThenFadesOnItsOwnAndGoes) {
    fx->InstantiateSplash({0, 0, 0}, {0, 1, 0});
    GameObject* first = Copies("Splash").at(0);
    w.Advance(2.0f);
    // The first splash is still seen at 2 s, so the second needs a copy of its own and cannot take
    // the first one's.
    fx->InstantiateSplash({5, 0, 0}, {0, 1, 0});
    GameObject* second = Copies("Splash").at(1);
    // The first splash is now 2.98 s old, just short of its fade.
    w.Advance(0.98f);
    EXPECT_EQ(Alpha(*first), 1.0f);
    w.Advance(0.26f);  // 3.24 s: part way through the fade, eased
    const float mid = Alpha(*first);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 0.6f);
    // The second splash is only 1.24 s old here. Fading a material common to both would have
    // dimmed it too.
    EXPECT_EQ(Alpha(*second), 1.0f);   // its own material
    EXPECT_EQ(shared->color.a, 1.0f);  // the template's material is untouched
    EXPECT_EQ(shared->color.r, 0.8f);
    EXPECT_FLOAT_EQ(first->GetComponent<MeshRenderer>()->material().color.r, 0.8f);
    w.Advance(0.3f);  // 3.54 s: faded and destroyed
    auto left = Copies("Splash");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], second);
    // Brings the second splash to 3.54 s, the age at which the first was found gone.
    w.Advance(2.0f);
    EXPECT_TRUE(Copies("Splash").empty());
    // A splash after those: a faded copy again, opaque and in the template's colour.
    fx->InstantiateSplash({0, 0, 0}, {0, 1, 0});
    auto reused = Copies("Splash");
    ASSERT_EQ(reused.size(), 1u);
    // Either copy may be taken, since both are free by now; the test does not fix the order of
    // reuse.
    EXPECT_TRUE(reused[0] == first || reused[0] == second);
    // The copy ended its last use faded out, so its alpha has to be put back when it is taken
    // again.
    EXPECT_EQ(Alpha(*reused[0]), 1.0f);
    EXPECT_FLOAT_EQ(reused[0]->GetComponent<MeshRenderer>()->material().color.r, 0.8f);
}

// A copy made with the level and switched on later (the confetti) follows the setting as it is
// then: the player may have changed it in the pause menu meanwhile.
TEST_F(Effects, ReducedMotionIsReadEachTimeTheBurstIsSwitchedOn) {
    // Set explicitly, so the start does not depend on what the setting held before.
    settings::SetReducedMotion(false);
    Engine& e = w.engine();
    e.SetBuildScene(&e.templateScene());
    GameObject& t = e.CreateObject("Calm", nullptr, nullptr);
    auto* ps = t.AddComponent<ParticleSystem>();
    ps->bursts = {{0.0f, 40}, {0.5f, 3}};
    ps->rateOverTime = 10.0f;
    ps->startSpeedMin = 2.0f;
    ps->startSpeedMax = 4.0f;
    ps->gravityModifier = 1.0f;
    t.AddComponent<ReducedMotionParticles>();
    e.SetBuildScene(nullptr);

    GameObject& copy = Instantiate(t);
    auto* cps = copy.GetComponent<ParticleSystem>();
    EXPECT_EQ(cps->bursts[0].count, 40);
    copy.SetActive(false);
    // Changed while the copy is off. The new value can only take effect if the component reads the
    // setting when it is switched on, not when it was made.
    settings::SetReducedMotion(true);
    copy.SetActive(true);
    EXPECT_EQ(cps->bursts[0].count, 14);  // 40 x 0.35
    // Counts end as whole numbers: 3 x 0.35 = 1.05 gives 1. The rate uses the same 0.35, while
    // speed and gravity use 0.45, so 4 becomes 1.8.
    EXPECT_EQ(cps->bursts[1].count, 1);
    EXPECT_FLOAT_EQ(cps->rateOverTime, 3.5f);
    EXPECT_FLOAT_EQ(cps->startSpeedMax, 1.8f);
    EXPECT_FLOAT_EQ(cps->gravityModifier, 0.45f);
    // Switched on again: scaled from the authored values, not once more.
    copy.SetActive(false);
    copy.SetActive(true);
    // Scaling the already reduced count again would give about 5 instead of 14.
    EXPECT_EQ(cps->bursts[0].count, 14);
    copy.SetActive(false);
    settings::SetReducedMotion(false);
    copy.SetActive(true);
    // Switching the setting off must bring back the exact authored values, so they are kept, not
    // worked out by dividing.
    EXPECT_EQ(cps->bursts[0].count, 40);
    EXPECT_EQ(cps->rateOverTime, 10.0f);
    EXPECT_EQ(cps->startSpeedMin, 2.0f);
    EXPECT_EQ(cps->gravityModifier, 1.0f);
}

TEST(AudioController, PlaysTheBloodSoundOnceOnTheFirstSource) {
    TestWorld w;
    auto backend = std::make_unique<RecordingAudioBackend>();
    // The plain pointer is taken before the backend is moved into the audio system, which owns it
    // from then on. It is good only as long as that system keeps the backend.
    RecordingAudioBackend* rec = backend.get();
    audio::Install(w.engine(), std::move(backend));
    auto blood = std::make_shared<AudioClip>("blood", 44100, 1, std::vector<int16_t>(441, 100));
    GameObject& go = w.Create("Audio");
    auto* first = go.AddComponent<AudioSource>();
    // Only the first source gets this volume, so the volume recorded below tells which source
    // played.
    first->volume = 0.5f;
    auto* second = go.AddComponent<AudioSource>();
    auto* ac = go.AddComponent<AudioController>();
    ac->bloodSound = blood.get();
    w.Step(1);
    ASSERT_EQ(ac->audioSources.size(), 2u);
    // The controller gathers the sources on its own object in the order they were added, and that
    // order decides which one plays.
    EXPECT_EQ(ac->audioSources[0], first);
    EXPECT_EQ(ac->audioSources[1], second);

    ac->PlayBloodSound();
    ac->PlayBloodSound();  // one-shots overlap
    // Two entries mean the second call neither cut off nor replaced the first.
    ASSERT_EQ(rec->played().size(), 2u);
    for (const auto& p : rec->played()) {
        EXPECT_EQ(p.clip, blood.get());
        EXPECT_EQ(p.volumeScale, 1.0f);
        EXPECT_FLOAT_EQ(p.volume, 0.5f);  // the first source's volume
    }
}

TEST(AudioController, WithoutASourceNothingPlaysAndTheFaultIsReported) {
    TestWorld w;
    GameObject& go = w.Create("Audio");
    auto* ac = go.AddComponent<AudioController>();
    w.Step(1);
    EXPECT_TRUE(ac->audioSources.empty());
    // With no source in the list, the call ends in the exception of a checked access and does not
    // pass silently.
    EXPECT_THROW(ac->PlayBloodSound(), std::out_of_range);
}
