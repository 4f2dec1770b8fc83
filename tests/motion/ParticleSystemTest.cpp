// Particles: bursts, rate, limit, lifetime, gravity, ranges, shapes, spaces, play and stop.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "motion/ParticleSystem.h"
#include "support/AllocCounter.h"

namespace eng {
namespace {

// Steps particle systems through a TestWorld and checks how many particles live, where they are
// and how they move. The shared Make function switches the steady rate off and fixes the random
// seed, so a test gets particles just from the bursts, the rate or the Emit calls it sets up
// itself. Particles appear when the world steps or when Emit is called, which lets a test change
// settings after the component was added and before its first frame. The last test counts memory
// allocations during repeated playing.
struct ParticleTest : ::testing::Test {
    TestWorld w;
    GameObject& go = w.Create("Effect");
    ParticleSystem* ps = Make(go);

    static ParticleSystem* Make(GameObject& g) {
        auto* p = g.AddComponent<ParticleSystem>();
        p->rateOverTime = 0.0f;
        p->randomSeed = 42;
        return p;
    }
};

TEST_F(ParticleTest, PlaysOnCreationWithABurstAtTimeZero) {
    // The system is already playing, but no frame has run yet, so bursts set now still take part
    // in the cycle from time 0.
    ps->bursts = {{0.0f, 30}, {0.5f, 5}};
    EXPECT_TRUE(ps->isPlaying());
    w.Step();
    EXPECT_EQ(ps->particles().size(), 30u);
    w.Advance(0.5f);
    EXPECT_EQ(ps->particles().size(), 35u);
}

TEST_F(ParticleTest, RateLimitAndLifetime) {
    ps->rateOverTime = 60.0f;
    ps->startLifetimeMin = ps->startLifetimeMax = 0.5f;
    ps->maxParticles = 1000;
    w.Step(15);
    // 15 frames at 60 particles per second give 15, one for each frame of 1/60 s.
    EXPECT_EQ(ps->particles().size(), 15u);
    w.Step(30);  // the first ones have died: about 0.5 s worth stays alive
    // Births and deaths balance at 60 x 0.5 = 30, with one particle of slack for rounding at the
    // edge of a frame.
    EXPECT_NEAR(static_cast<double>(ps->particles().size()), 30.0, 1.0);
    ps->maxParticles = 10;
    ps->bursts = {{0.0f, 500}};
    // Stop(true) also removes the living particles. Play then starts a new cycle, so the burst of
    // 500 at time 0 fires and is cut to the limit of 10.
    ps->Stop(true);
    ps->Play();
    w.Step();
    EXPECT_EQ(ps->particles().size(), 10u);
}

TEST_F(ParticleTest, GravityPullsDownAndRangesHold) {
    ps->startSpeedMin = ps->startSpeedMax = 0.0f;
    ps->gravityModifier = 1.0f;
    ps->shape = static_cast<int>(EmitterShape::Box);
    // A box of size zero puts each particle at the emitter's origin, and with zero start speed
    // gravity is the sole cause of movement.
    ps->shapeBoxSize = Vec3(0.0f);
    ps->startLifetimeMin = ps->startLifetimeMax = 5.0f;
    ps->startSizeMin = 0.2f;
    ps->startSizeMax = 0.4f;
    ps->startColorMin = Color(1, 0, 0, 1);
    ps->startColorMax = Color(0, 0, 1, 1);
    ps->bursts = {{0.0f, 50}};
    ps->looping = false;
    w.Step();
    // The lifetime of 5 s keeps all 50 alive over this second.
    w.Advance(1.0f);
    ASSERT_EQ(ps->particles().size(), 50u);
    for (const Particle& p : ps->particles()) {
        EXPECT_NEAR(p.velocity.y, -9.81f, 0.01f);
        // Half of 9.81 x 1 x 1 is 4.905. The wide tolerance allows for integrating in frames,
        // which differs a little from the exact curve.
        EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.2f);
        EXPECT_GE(p.size, 0.2f);
        EXPECT_LE(p.size, 0.4f);
        // Blending red to blue with one factor t gives r = 1 - t and b = t, so their sum stays 1.
        // Separate factors per channel would break this.
        EXPECT_NEAR(p.color.r + p.color.b, 1.0f, 1e-5f);  // a blend of the two colours
        EXPECT_FLOAT_EQ(p.color.g, 0.0f);
    }
}

TEST_F(ParticleTest, ShapesKeepParticlesInsideAndHeadingTheirWay) {
    struct Case {
        EmitterShape shape;
    };
    for (EmitterShape shape : {EmitterShape::Sphere, EmitterShape::Cone, EmitterShape::Box}) {
        SCOPED_TRACE(static_cast<int>(shape));
        // Clearing first keeps particles of the previous shape out of the checks for this one.
        // Emit works although the system is stopped.
        ps->Stop(true);
        ps->shape = static_cast<int>(shape);
        ps->shapeRadius = 2.0f;
        ps->shapeAngle = 30.0f;
        ps->shapeBoxSize = Vec3(1, 2, 3);
        ps->startSpeedMin = ps->startSpeedMax = 1.0f;
        ps->Emit(200);
        for (const Particle& p : ps->particles()) {
            const Vec3& q = p.position;
            switch (shape) {
                case EmitterShape::Sphere:
                    EXPECT_LE(glm::length(q), 2.0f + 1e-4f);
                    // The small negative bound allows for rounding when a particle starts very
                    // near the centre.
                    EXPECT_GT(glm::dot(p.velocity, q), -1e-4f);  // outwards
                    break;
                case EmitterShape::Cone:
                    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
                    EXPECT_LE(glm::length(q), 2.0f + 1e-4f);
                    // The angle is measured from the +Z axis to the side of the cone, so the full
                    // opening is twice 30 degrees.
                    EXPECT_LE(math::Angle(p.velocity, Vec3(0, 0, 1)), 30.0f + 1e-3f);
                    break;
                case EmitterShape::Box:
                    // The box size (1, 2, 3) is the full extent around the centre, so the limits
                    // are half of it.
                    EXPECT_LE(std::abs(q.x), 0.5f);
                    EXPECT_LE(std::abs(q.y), 1.0f);
                    EXPECT_LE(std::abs(q.z), 1.5f);
                    break;
            }
            EXPECT_NEAR(glm::length(p.velocity), 1.0f, 1e-4f);
        }
    }
}

TEST_F(ParticleTest, WorldSpaceParticlesStayWhenTheEmitterMovesLocalOnesFollow) {
    GameObject& other = w.Create("Local");
    ParticleSystem* local = Make(other);
    for (ParticleSystem* p : {ps, local}) {
        p->startSpeedMin = p->startSpeedMax = 0.0f;
        p->startLifetimeMin = p->startLifetimeMax = 5.0f;
        p->shape = static_cast<int>(EmitterShape::Box);
        p->shapeBoxSize = Vec3(0.0f);
    }
    local->simulateInWorldSpace = false;
    go.transform().SetPosition(Vec3(1, 2, 3));
    other.transform().SetPosition(Vec3(1, 2, 3));
    ps->Emit(1);
    local->Emit(1);
    EXPECT_TRUE(math::Approximately(ps->particles()[0].position, Vec3(1, 2, 3)));
    // A local particle is stored relative to its emitter, so it reads as zero although the emitter
    // stands at (1, 2, 3).
    EXPECT_TRUE(math::Approximately(local->particles()[0].position, Vec3(0, 0, 0)));
    go.transform().SetPosition(Vec3(9, 9, 9));
    other.transform().SetPosition(Vec3(9, 9, 9));
    w.Step();
    // After the move the stored numbers are unchanged in both modes. In world space this means the
    // particle stayed behind, in local space that it went along.
    EXPECT_TRUE(math::Approximately(ps->particles()[0].position, Vec3(1, 2, 3)));
    EXPECT_TRUE(math::Approximately(local->particles()[0].position, Vec3(0, 0, 0)));
}

TEST_F(ParticleTest, StopLetsParticlesLiveOutAndReenablingPlaysAgain) {
    ps->rateOverTime = 30.0f;
    ps->startLifetimeMin = ps->startLifetimeMax = 0.2f;
    w.Advance(0.5f);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    // About 30 x 0.2 = 6 particles are alive at this point.
    size_t n = ps->particles().size();
    EXPECT_GT(n, 0u);
    w.Step();
    EXPECT_LE(ps->particles().size(), n);  // nothing new
    EXPECT_TRUE(ps->IsAlive());
    // 0.3 s is longer than the 0.2 s lifetime, so the last particle born before Stop must be gone.
    w.Advance(0.3f);
    EXPECT_TRUE(ps->particles().empty());
    EXPECT_FALSE(ps->IsAlive());
    go.SetActive(false);
    go.SetActive(true);  // pooled effects are switched off and on again
    EXPECT_TRUE(ps->isPlaying());
    // This flag also decides whether enabling the object again starts the system.
    ps->playOnCreate = false;
    go.SetActive(false);
    go.SetActive(true);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, ACycleWithoutLoopingEndsAndTheSameSeedRepeats) {
    ps->looping = false;
    ps->duration = 0.5f;
    ps->rateOverTime = 60.0f;
    ps->startLifetimeMin = 10.0f;
    ps->startLifetimeMax = 10.0f;
    w.Advance(1.0f);
    EXPECT_FALSE(ps->isPlaying());
    // The cycle ends after 0.5 s, so 60 x 0.5 = 30 particles were made, and the lifetime of 10 s
    // keeps them.
    EXPECT_NEAR(static_cast<double>(ps->particles().size()), 30.0, 1.0);

    GameObject& twin = w.Create("Twin");
    ParticleSystem* a = Make(twin);
    GameObject& twin2 = w.Create("Twin2");
    ParticleSystem* b = Make(twin2);
    // Both systems have seed 42 and have emitted nothing yet, so their random sequences start at
    // the same point and the velocities match exactly.
    a->Emit(5);
    b->Emit(5);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
}

TEST_F(ParticleTest, CopiesStartEmpty) {
    ps->bursts = {{0.0f, 5}};
    w.Step();
    // The copy takes over the settings, including the bursts, but not the living particles. Its
    // own cycle starts at 0, so the next step gives it 5.
    GameObject& copy = Instantiate(go);
    auto* c = copy.GetComponent<ParticleSystem>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->particles().empty());
    EXPECT_EQ(c->bursts.size(), 1u);
    w.Step();
    EXPECT_EQ(c->particles().size(), 5u);
}

TEST_F(ParticleTest, PlayingAnEnabledSystemAllocatesNothing) {
    // A jump's puff of dust: played now and then, mid-game, long after the system was made.
    struct Case {
        const char* name;
        float rate, life;
        std::vector<ParticleBurst> bursts;
        int maxParticles;
    } cases[] = {
        {"steady rate", 160, 0.5f, {}, 1000},
        {"bursts over looping cycles", 0, 1.2f, {{0, 30}, {0.5f, 10}}, 1000},
        {"capped", 500, 2.0f, {{0, 50}}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& g = w.Create(c.name);
        // The object is inactive while it is set up, so the system is first enabled with its final
        // limit, rate and bursts in place.
        g.SetActive(false);
        auto* p = Make(g);
        p->playOnCreate = false;
        p->rateOverTime = c.rate;
        p->startLifetimeMin = p->startLifetimeMax = c.life;
        p->bursts = c.bursts;
        p->maxParticles = c.maxParticles;
        g.SetActive(true);
        w.Step();
        // Counting begins after the first enabled frame, so memory taken during setup does not
        // count.
        mh::AllocCounter count;
        for (int i = 0; i < 3; ++i) {
            p->Play();
            w.Advance(1.0f);
            p->Stop();
            // Three seconds is longer than the longest lifetime of 2 s, so each round starts
            // without old particles.
            w.Advance(3.0f);
        }
        EXPECT_EQ(count.allocations(), 0u);
        // The capacity is checked as well as the size, so room for more particles than the limit
        // allows would also fail.
        EXPECT_LE(static_cast<int>(p->particles().capacity()), c.maxParticles);
    }
}

}  // namespace
}  // namespace eng
