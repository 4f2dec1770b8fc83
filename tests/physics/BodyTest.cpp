// Rigidbody behaviour the game relies on: the kinematic switch, force modes, constraints,
// scene-graph sync.
#include "PhysicsFixture.h"

namespace eng::testing {
namespace {

using BodyTests = PhysicsTest;

// Each force mode gets its own world. The body first falls and is given linear and angular speed,
// so the switch has something to clear. Then pushes, a direct velocity and a heavy ball try to
// move it, and at the end it is released again.
TEST(BodyTable, KinematicSwitchKeepsPoseZeroesVelocityAndIgnoresForcesAndContacts) {
    struct Case {
        const char* name;
        ForceMode mode;
    };
    const Case cases[] = {{"force", ForceMode::Force},
                          {"acceleration", ForceMode::Acceleration},
                          {"impulse", ForceMode::Impulse},
                          {"velocity change", ForceMode::VelocityChange}};
    for (const Case& c : cases) {
        TestWorld tw{EngineConfig{}, 0.02f};
        GameObject& go = tw.Create("Body");
        go.transform().SetPosition({0, 5, 0});
        go.AddComponent<BoxCollider>();
        auto* rb = go.AddComponent<Rigidbody>();
        // Ten steps of 0.02 s let the body fall for 0.2 s, so the pose kept by the switch is not
        // simply the one it was created with.
        tw.Step(10);  // falling
        rb->SetVelocity({3, 0, 0});
        rb->SetAngularVelocity({0, 2, 0});
        Vec3 pose = go.transform().position();
        Quat rot = go.transform().rotation();
        rb->SetKinematic(true);
        // Velocities read as zero straight after the call; no step is needed for the switch to
        // take hold.
        EXPECT_EQ(rb->velocity(), Vec3(0.0f)) << c.name;
        EXPECT_EQ(rb->angularVelocity(), Vec3(0.0f)) << c.name;
        EXPECT_EQ(go.transform().position(), pose) << c.name;
        // Both kinds of push and the direct velocity come after the switch and must leave no trace
        // over the next 30 steps. The position is compared exactly, since even a tiny drift would
        // mean the body was simulated.
        rb->AddForce({100, 100, 0}, c.mode);
        rb->AddTorque({0, 50, 0}, c.mode);
        rb->SetVelocity({5, 5, 5});
        // A dynamic ball dropped onto it must not move it either.
        GameObject& ball = tw.Create("Ball");
        ball.transform().SetPosition(pose + Vec3(0, 1.2f, 0));
        ball.AddComponent<SphereCollider>();
        auto* ballRb = ball.AddComponent<Rigidbody>();
        ballRb->mass = 50.0f;
        ballRb->SetVelocity({0, -5, 0});
        tw.Step(30);
        EXPECT_EQ(go.transform().position(), pose) << c.name;
        EXPECT_LT(math::Angle(go.transform().rotation(), rot), 1e-3f) << c.name;
        EXPECT_EQ(rb->velocity(), Vec3(0.0f)) << c.name;
        // The ball started 1.2 above the body's centre and moving down. Still being more than 0.9
        // above it shows that contacts work against a kinematic body, although they do not push
        // it.
        EXPECT_GT(ball.transform().position().y, pose.y + 0.9f) << c.name << ": ball rests on it";
        // Back to dynamic: it falls from where it was.
        rb->SetKinematic(false);
        // 0.1 s of free fall is enough to show that gravity acts again.
        tw.Step(5);
        EXPECT_LT(go.transform().position().y, pose.y - 0.01f) << c.name;
    }
}

TEST_F(BodyTests, KinematicFieldWrittenDirectlyTakesEffectAtTheNextStep) {
    GameObject& go = Ball("Ball", {0, 5, 0});
    w.Step(5);
    Body(go).isKinematic = true;
    w.Step(1);
    // The reference pose is read after one step, because a plain field write is picked up only
    // when the step runs. The body had been falling, so the zero velocity below shows that the
    // switch cleared it.
    Vec3 p = go.transform().position();
    w.Step(10);
    EXPECT_EQ(go.transform().position(), p);
    EXPECT_EQ(Body(go).velocity(), Vec3(0.0f));
}

TEST(BodyTable, ForceModesForTwoMasses) {
    // Gravity off; one step of 0.02 s after the call; velocity along X.
    struct Case {
        ForceMode mode;
        float mass;
        float expected;
    };
    // Only impulse and force divide by mass, and only acceleration and force scale with the step.
    // For mass 4 this gives 10, 10 / 4 = 2.5, 10 x 0.02 = 0.2 and 0.2 / 4 = 0.05.
    const float v = 10.0f, dt = 0.02f;
    const Case cases[] = {
        {ForceMode::VelocityChange, 1.0f, v},    {ForceMode::VelocityChange, 4.0f, v},
        {ForceMode::Impulse, 1.0f, v},           {ForceMode::Impulse, 4.0f, v / 4.0f},
        {ForceMode::Acceleration, 1.0f, v * dt}, {ForceMode::Acceleration, 4.0f, v * dt},
        {ForceMode::Force, 1.0f, v * dt},        {ForceMode::Force, 4.0f, v * dt / 4.0f},
    };
    for (const Case& c : cases) {
        TestWorld tw{EngineConfig{}, 0.02f};
        GameObject& go = tw.Create("Body");
        go.AddComponent<SphereCollider>();
        auto* rb = go.AddComponent<Rigidbody>();
        rb->mass = c.mass;
        // With gravity and drag out of the way, the push is the only thing that changes the
        // velocity, so the expected values hold to 1e-4.
        rb->useGravity = false;
        rb->drag = 0.0f;
        // The fields are written directly, so one step passes before the push to put them into
        // effect.
        tw.Step(1);
        rb->AddForce({v, 0, 0}, c.mode);
        tw.Step(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f)
            << "mode " << static_cast<int>(c.mode) << " mass " << c.mass;
        // Force and acceleration last one step only.
        tw.Step(1);
        // A push that stayed would add itself again: acceleration would show 0.4 here instead of
        // 0.2.
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
    }
}

TEST_F(BodyTests, ConstraintMask120FreezesZAndAllRotation) {
    GameObject& go = Make("Runner", {0, 0, 0});
    go.AddComponent<CapsuleCollider>();
    auto* rb = go.AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->constraints = RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation;
    // This fixes the numeric value of the combined flags, and a mismatch stops the test before the
    // behaviour is checked.
    ASSERT_EQ(rb->constraints, 120);
    w.Step(1);
    Quat rot = go.transform().rotation();
    // Each write has a part along a frozen axis: 3 in z here, then spin, torque and a z impulse.
    // Those parts must vanish while x and y stay free.
    rb->SetVelocity({1, 2, 3});
    rb->SetAngularVelocity({1, 1, 1});
    rb->AddTorque({5, 5, 5}, ForceMode::Impulse);
    rb->AddForce({0, 0, 50}, ForceMode::Impulse);
    // A box hitting it off-centre would spin it if rotation were free.
    GameObject& hammer = Ball("Hammer", {0.8f, 2.0f, 0.3f});
    Body(hammer).useGravity = false;
    Body(hammer).SetVelocity({0, -6, 0});
    w.Step(50);
    Vec3 p = go.transform().position();
    EXPECT_GT(glm::length(Vec2(p.x, p.y)), 0.3f) << "free axes still move";
    // Exact zeros are expected: a frozen axis must not drift even slightly over 50 steps with a
    // collision.
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(rb->velocity().z, 0.0f);
    EXPECT_LT(math::Angle(go.transform().rotation(), rot), 1e-3f);
    EXPECT_EQ(rb->angularVelocity(), Vec3(0.0f));
}

TEST_F(BodyTests, KinematicBodyFollowsAMovingTurningParent) {
    GameObject& piece = Make("Piece", {0, 0, 0});
    GameObject& hanger = Make("Hanger", {2, 0, 0}, &piece.transform());
    hanger.AddComponent<BoxCollider>();
    auto* rb = hanger.AddComponent<Rigidbody>();
    rb->isKinematic = true;
    w.Step(1);
    piece.transform().SetRotation(math::Euler(0, 0, 90));
    piece.transform().SetPosition({0, 3, 0});
    // Moving the parent changes only the scene graph; the body takes up the new pose in this step.
    w.Step(1);
    // The quarter turn takes the child's offset (2, 0, 0) to (0, 2, 0), and the parent's new
    // position adds 3 in y, giving (0, 5, 0).
    EXPECT_NEAR(glm::distance(rb->position(), Vec3(0, 5, 0)), 0.0f, 1e-4f);
    EXPECT_LT(math::Angle(rb->rotation(), math::Euler(0, 0, 90)), 1e-2f);
    // Bullet derives the velocity from the move.
    EXPECT_GT(glm::length(rb->velocity()), 1.0f);
}

TEST_F(BodyTests, DynamicPoseWritesBackAndReparentingKeepsWorldPose) {
    Floor();
    GameObject& ball = Ball("Ball", {0, 3, 0});
    w.Step(100);
    // The ball has come to rest with its centre 0.5 above the floor, so later movement can only
    // come from the change of parent.
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    GameObject& holder = Make("Holder", {5, 5, 5});
    holder.transform().SetRotation(math::Euler(0, 45, 0));
    Vec3 before = ball.transform().position();
    // The holder is both moved and turned, so the world pose written back after the step must be
    // converted into its space. Written as a local pose, it would throw the ball off by the
    // holder's offset.
    ball.transform().SetParent(&holder.transform(), true);
    w.Step(1);
    EXPECT_NEAR(glm::distance(ball.transform().position(), before), 0.0f, 1e-3f);
    // The body's own position is checked as well, since the transform and the simulation could
    // disagree.
    EXPECT_NEAR(glm::distance(Body(ball).position(), before), 0.0f, 1e-3f);
}

TEST_F(BodyTests, ASleepingBodyWakesWhenTheStaticColliderUnderItMoves) {
    GameObject& floor = Floor();
    GameObject& ball = Ball("Ball", {0, 0.5f, 0});
    w.Step(200);
    // Sleep is a precondition: an awake ball would follow the floor down anyway and the case would
    // prove nothing.
    ASSERT_TRUE(Body(ball).IsSleeping());
    floor.transform().SetPosition({0, -2.5f, 0});
    w.Step(60);
    // The ball's centre again ends 1 above the floor's centre: -2.5 + 1 = -1.5. Had it stayed
    // asleep, it would still hang at 0.5.
    EXPECT_NEAR(ball.transform().position().y, -1.5f, 0.02f) << "fell onto the lowered floor";
}

TEST_F(BodyTests, CollidersJoinTheNearestAncestorBodyOrStayStatic) {
    GameObject& root = Make("Root", {0, 5, 0});
    auto* rb = root.AddComponent<Rigidbody>();
    GameObject& arm = Make("Arm", {1, 5, 0}, &root.transform());
    auto* armCol = arm.AddComponent<SphereCollider>();
    GameObject& hand = Make("Hand", {2, 5, 0}, &arm.transform());
    auto* handCol = hand.AddComponent<BoxCollider>();
    GameObject& wall = StaticBox("Wall", {0, 0, 10}, {1, 1, 1});
    // The links are readable before any step has run. The hand finds the root's body through the
    // arm, which has none of its own yet.
    EXPECT_EQ(armCol->attachedRigidbody(), rb);
    EXPECT_EQ(handCol->attachedRigidbody(), rb);
    EXPECT_EQ(wall.GetComponent<Collider>()->attachedRigidbody(), nullptr);
    // The compound falls as one, the static box stays.
    w.Step(20);
    EXPECT_LT(hand.transform().position().y, 4.8f);
    // The hand keeps its starting distance of 2 from the root, so the colliders fall as one rigid
    // shape and not as separate bodies.
    EXPECT_NEAR(glm::distance(hand.transform().position(), root.transform().position()), 2.0f,
                1e-3f);
    EXPECT_EQ(wall.transform().position(), Vec3(0, 0, 10));
    // A body added to the arm takes the hand over.
    auto* armRb = arm.AddComponent<Rigidbody>();
    // The hand's nearest body is now the arm's, and the link is read after a step has passed.
    w.Step(1);
    EXPECT_EQ(handCol->attachedRigidbody(), armRb);
}

TEST_F(BodyTests, GravityPerSceneAndPerBody) {
    GameObject& a = Ball("A", {0, 10, 0});
    GameObject& b = Ball("B", {5, 10, 0});
    Body(b).useGravity = false;
    // Gravity changes after both bodies exist, so it has to reach bodies already in the scene. Ten
    // steps make 0.2 s, so the first ball should fall at 4 per second, while the second opts out
    // and stays at exactly 0.
    physics::SetGravity({0, -20, 0});
    w.Step(10);
    EXPECT_NEAR(Body(a).velocity().y, -20.0f * 0.2f, 0.05f);
    EXPECT_EQ(Body(b).velocity().y, 0.0f);
    EXPECT_EQ(physics::Gravity(), Vec3(0, -20, 0));
}

TEST_F(BodyTests, FrictionDecidesWhetherABodyPressedOntoTheFloorSlides) {
    // A capsule pushed along a floor while pressed down into it, as a runner is every step.
    struct Case {
        float friction;
        bool slides;
    } cases[] = {{0.0f, true}, {0.5f, false}};
    // Both cases share one world. The first floor sits at x = 0 and the second at 6; each is 4
    // wide, so they do not touch.
    float x = -6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friction);
        x += 6;
        GameObject& floor = Make("Floor", {x, -0.5f, 0});
        floor.AddComponent<BoxCollider>()->size = {4, 1, 40};
        GameObject& go = Make("Slider", {x, 1.0f, 0});
        go.AddComponent<CapsuleCollider>();
        auto* rb = go.AddComponent<Rigidbody>();
        // Without gravity, the downward part of the velocity set in the loop is the only thing
        // that presses the capsule down. Rotation is frozen so that friction slows it instead of
        // tipping it over.
        rb->useGravity = false;
        rb->constraints = RigidbodyConstraints::FreezeRotation;
        rb->friction = c.friction;
        w.Step(2);
        for (int i = 0; i < 50; ++i) {
            // The velocity is set anew before every step, so friction has to hold the capsule back
            // within each step. Left free, it covers 3 x 50 x 0.02 = 3 in z; with friction it must
            // stay under 1.
            rb->SetVelocity({0, -10, 3});
            w.Step(1);
        }
        const float z = go.transform().position().z;
        if (c.slides)
            EXPECT_NEAR(z, 3.0f, 0.1f);
        else
            EXPECT_LT(z, 1.0f);
    }
}

}  // namespace
}  // namespace eng::testing
