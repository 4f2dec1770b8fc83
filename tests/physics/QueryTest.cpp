// Raycast, SphereCast and OverlapSphere through the physics world: masks, triggers, bodies.
#include "PhysicsFixture.h"

namespace eng::testing {
namespace {

using Queries = PhysicsTest;

// No step is taken in this test, so queries have to see colliders and layers as soon as they are
// set up. Far is made before Near so that an answer in creation order would be wrong.
TEST_F(Queries, RaycastReportsTheClosestHitWithItsBodyAndSkipsIgnoreRaycast) {
    StaticBox("Far", {0, 0, 10}, {2, 2, 2});
    StaticBox("Near", {0, 0, 5}, {2, 2, 2});
    GameObject& hidden = StaticBox("Hidden", {0, 0, 2}, {2, 2, 2}, layers::kIgnoreRaycast);
    GameObject& body = Make("Body", {0, 0, -10});
    auto* rb = body.AddComponent<Rigidbody>();
    rb->isKinematic = true;
    // Make sets the world position even under a parent, so Part sits at z = -6 whatever its body's
    // place. Its near side is at z = -5.5, which gives the 5.5 expected below.
    GameObject& part = Make("Part", {0, 0, -6}, &body.transform());
    part.AddComponent<SphereCollider>();

    physics::RaycastHit hit;
    ASSERT_TRUE(physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Near");
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.point, Vec3(0, 0, 4)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.normal, Vec3(0, 0, -1)), 0.0f, 1e-4f);
    // Near has no body, so rigidbody is null and transform falls back to the collider's own. For
    // Part, further down, both come from the body on the parent.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.transform, &hit.collider->transform());
    EXPECT_FALSE(physics::Raycast({0, 0, 0}, {0, 0, 1}, 3.9f)) << "maximum distance";

    ASSERT_TRUE(physics::Raycast({0, 0, 0}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Part");
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.transform, &body.transform()) << "the body's transform";
    EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);

    ASSERT_TRUE(physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, layers::kAll));
    EXPECT_EQ(hit.collider->gameObject().name(), "Hidden") << "an explicit mask sees it";
    // The ray starts at Hidden's centre and is 0.5 long, while the box reaches 1 upwards, so it
    // both starts and ends inside.
    EXPECT_FALSE(physics::Raycast({0, 0, 2}, {0, 1, 0}, 0.5f, layers::kAll))
        << "a ray from inside does not hit";
    (void)hidden;
}

TEST_F(Queries, TriggerChoice) {
    GameObject& t = StaticBox("Trigger", {0, 0, 5}, {2, 2, 2});
    t.GetComponent<Collider>()->isTrigger = true;
    using QTI = physics::QueryTriggerInteraction;
    EXPECT_TRUE(physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, layers::kAll, QTI::Collide));
    EXPECT_FALSE(physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, layers::kAll, QTI::Ignore));
    EXPECT_TRUE(physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, layers::kAll, QTI::UseGlobal));
    // The global setting decides for UseGlobal alone; the line before shows that it starts out as
    // true.
    physics::SetQueriesHitTriggers(false);
    EXPECT_FALSE(physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, layers::kAll, QTI::UseGlobal));
}

TEST_F(Queries, SphereCastHitsWhatPassesWithinItsRadius) {
    const int button = layers::NameToLayer("Button");
    StaticBox("Button", {0.5f, 0, 10}, {1, 1, 1}, button);  // near edge at x = 0
    struct Case {
        const char* name;
        Vec3 origin;
        float radius;
        bool hit;
        float distance;
    };
    // The box spans x = 0 to 1 and z = 9.5 to 10.5. Straight on, the sphere's centre stops one
    // radius short, at 9.5 - 0.1 = 9.4. From x = -0.05 the sphere reaches x = 0.05 and clips the
    // edge; from x = -0.15 it reaches only -0.05 and passes. At z = 9.45 its front is already at
    // 9.55, so the distance is 0.
    const Case cases[] = {
        {"straight on", {0.5f, 0, 0}, 0.1f, true, 9.4f},
        {"passing 0.05 beside the edge", {-0.05f, 0, 0}, 0.1f, true, -1},
        {"passing 0.15 beside the edge", {-0.15f, 0, 0}, 0.1f, false, 0},
        {"already touching at the start", {0.5f, 0, 9.45f}, 0.1f, true, 0.0f},
        {"starting inside", {0.5f, 0, 10}, 0.1f, true, 0.0f},
    };
    const uint32_t mask = layers::GetMask({"Button"});
    for (const Case& c : cases) {
        physics::RaycastHit hit;
        bool got =
            physics::SphereCast(c.origin, c.radius, {0, 0, 1}, hit, physics::kInfinity, mask);
        EXPECT_EQ(got, c.hit) << c.name;
        // The check above does not end the test on failure, so this keeps a miss from reading
        // hit.collider.
        if (!got) continue;
        // A negative distance marks a case whose distance is not checked; 0 cannot serve for that,
        // as it is a real expected result.
        if (c.distance >= 0) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
        }
        EXPECT_EQ(hit.collider->gameObject().name(), "Button") << c.name;
    }
    physics::RaycastHit hit;
    EXPECT_FALSE(physics::SphereCast({0.5f, 0, 0}, 0.1f, {0, 0, 1}, hit, physics::kInfinity,
                                     layers::GetMask({"Default"})))
        << "other layers only";
}

// Each box here differs in one respect: B1 in layer, R3 in distance, RT in being a trigger. A
// failure therefore points at the rule that broke.
TEST_F(Queries, OverlapReturnsAllAndOnlyTheCollidersOfItsLayerInCreationOrder) {
    const int red = layers::NameToLayer("StickableRed");
    const int blue = layers::NameToLayer("StickableBlue");
    StaticBox("R1", {1, 0, 0}, {1, 1, 1}, red);
    StaticBox("B1", {0, 1, 0}, {1, 1, 1}, blue);
    StaticBox("R2", {-1.9f, 0, 0}, {1, 1, 1}, red);  // near face at x = -1.4: inside radius 1.5
    StaticBox("R3", {0, 0, 3}, {1, 1, 1}, red);      // near face at z = 2.5: outside
    GameObject& r4 = Ball("R4", {0, -1, 0}, 0.3f);   // a body part counts too
    r4.SetLayer(red);
    Body(r4).isKinematic = true;
    GameObject& rt = StaticBox("RT", {0, 0, -1}, {1, 1, 1}, red);
    rt.GetComponent<Collider>()->isTrigger = true;

    std::vector<Collider*> out;
    const uint32_t mask = layers::GetMask({"StickableRed"});
    physics::OverlapSphere({0, 0, 0}, 1.5f, out, mask, physics::QueryTriggerInteraction::Ignore);
    std::vector<std::string> names;
    for (Collider* c : out) names.push_back(c->gameObject().name());
    // R2's nearest point is 1.4 away and R4's is 0.7, so this order is that of creation and not of
    // distance.
    EXPECT_EQ(names, (std::vector<std::string>{"R1", "R2", "R4"}));
    physics::OverlapSphere({0, 0, 0}, 1.5f, out, mask, physics::QueryTriggerInteraction::Collide);
    // The three from before plus RT. The vector is reused without being cleared here, so the query
    // must replace its contents and not append to them.
    EXPECT_EQ(out.size(), 4u);
    physics::OverlapSphere({0, 0, 0}, 1.5f, out, layers::GetMask({"StickableBlue"}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->gameObject().name(), "B1");
}

TEST_F(Queries, MovedStaticCollidersAreFoundWhereTheyAre) {
    GameObject& piece = StaticBox("Piece", {0, 0, 0}, {1, 1, 1});
    std::vector<Collider*> out;
    EXPECT_EQ(physics::OverlapSphere({10, 0, 0}, 1.0f, out), 0);
    piece.transform().SetPosition({10, 0, 0});
    w.Step(1);
    EXPECT_EQ(physics::OverlapSphere({10, 0, 0}, 1.0f, out), 1);
    piece.transform().SetPosition({20, 0, 0});
    // Carries the move into the physics world without a step, for code that moves something and
    // queries it in the same frame.
    physics::SyncTransforms();
    EXPECT_EQ(physics::OverlapSphere({20, 0, 0}, 1.0f, out), 1);
    // A falling body is found where the last step left it.
    GameObject& ball = Ball("Ball", {0, 10, 0});
    // The query radius of 0.1 and the ball's 0.5 make 0.6, so once the ball has fallen further
    // than that, a search structure still holding its starting place would miss it.
    w.Step(20);
    EXPECT_EQ(physics::OverlapSphere(ball.transform().position(), 0.1f, out), 1);
}

TEST_F(Queries, DestroyedCollidersAreGoneAtOnce) {
    GameObject& a = StaticBox("A", {0, 0, 5}, {1, 1, 1});
    EXPECT_TRUE(physics::Raycast({0, 0, 0}, {0, 0, 1}));
    DestroyImmediate(a);
    EXPECT_FALSE(physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // B stands exactly where A stood, so the check after SetActive(false) would also catch a
    // leftover of A. No step runs in this test: removal and return must both take effect at once.
    GameObject& b = StaticBox("B", {0, 0, 5}, {1, 1, 1});
    b.SetActive(false);
    EXPECT_FALSE(physics::Raycast({0, 0, 0}, {0, 0, 1}));
    b.SetActive(true);
    EXPECT_TRUE(physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

}  // namespace
}  // namespace eng::testing
