// New-contact and trigger events: once per new pair, both sides, compound parts, layers,
// objects that leave the world while events are being delivered.
#include "PhysicsFixture.h"

namespace eng::testing {
namespace {

using Contacts = PhysicsTest;

// Floor()'s box is 1 thick and centred at y = -0.5, so its top lies at y = 0, and a ball of radius
// 0.5 dropped from y = 2 has 1.5 units to fall. 150 steps of 0.02 s give it 3 s to land and
// settle.
TEST_F(Contacts, ABodyRestingOnAFloorRaisesOneContactNotOnePerStep) {
    GameObject& floor = Floor();
    auto* floorRec = floor.AddComponent<Recorder>();
    GameObject& ball = Ball("Ball", {0, 2, 0});
    auto* rec = ball.AddComponent<Recorder>();
    w.Step(150);  // falls, bounces a little, comes to rest and sleeps
    ASSERT_EQ(rec->collisions.size(), 1u);
    EXPECT_EQ(rec->collisions[0].other, "Floor");
    EXPECT_NEAR(rec->collisions[0].normal.y, 1.0f, 1e-3f) << "normal points towards the receiver";
    // Relative velocity is the receiver's velocity minus the other side's: negative y for the
    // falling ball here, positive for the floor below. A size above 3 also shows that it is the
    // speed at impact, since a value read once the floor had stopped the ball would be near zero.
    EXPECT_LT(rec->collisions[0].relativeVelocity.y, -3.0f) << "ball moving down onto the floor";
    ASSERT_EQ(floorRec->collisions.size(), 1u);
    EXPECT_EQ(floorRec->collisions[0].other, "Ball");
    EXPECT_NEAR(floorRec->collisions[0].normal.y, -1.0f, 1e-3f);
    EXPECT_GT(floorRec->collisions[0].relativeVelocity.y, 3.0f);
}

// This is a plain TEST and not a Contacts one because each case builds its own TestWorld, so
// nothing from the first case is left for the second to touch.
TEST(ContactTable, TheOwnPartAtTheContactCarriesItsTag) {
    // A body with two tagged child spheres; whichever hangs lower touches the floor first.
    struct Case {
        float leftY, rightY;
        const char* expectedTag;
    };
    // With the body at y = 2 and spheres of radius 0.3, the lower sphere's bottom starts at 2 -
    // 0.5 - 0.3 = 1.2 and the other's at 1.7. The lower one therefore lands while the other is
    // still 0.5 above the floor.
    const Case cases[] = {{-0.5f, 0.0f, "MagnetLeft"}, {0.0f, -0.5f, "MagnetRight"}};
    for (const Case& c : cases) {
        TestWorld tw{EngineConfig{}, 0.02f};
        GameObject& floor = tw.Create("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>()->size = {20, 1, 20};
        GameObject& player = tw.Create("Player");
        player.transform().SetPosition({0, 2, 0});
        auto* rb = player.AddComponent<Rigidbody>();
        // The lower sphere lands one unit to the side of the body's origin, which would tip the
        // body over and bring the higher sphere down as well. With rotation frozen the higher one
        // stays 0.5 up, which the leftRec check at the end depends on.
        rb->constraints = RigidbodyConstraints::FreezeRotation;
        auto* bodyRec = player.AddComponent<Recorder>();
        GameObject& left = tw.Create("Left", &player.transform());
        left.SetTag("MagnetLeft");
        left.transform().SetLocalPosition({-1, c.leftY, 0});
        left.AddComponent<SphereCollider>()->radius = 0.3f;
        auto* leftRec = left.AddComponent<Recorder>();
        GameObject& right = tw.Create("Right", &player.transform());
        right.SetTag("MagnetRight");
        right.transform().SetLocalPosition({1, c.rightY, 0});
        right.AddComponent<SphereCollider>()->radius = 0.3f;
        tw.Step(60);
        ASSERT_FALSE(bodyRec->collisions.empty()) << c.expectedTag;
        EXPECT_EQ(bodyRec->collisions[0].ownTag, c.expectedTag);
        EXPECT_EQ(bodyRec->collisions[0].other, "Floor");
        // The part's own object hears about its own contacts.
        bool leftFirst = std::string(c.expectedTag) == "MagnetLeft";
        EXPECT_EQ(leftRec->collisions.empty(), !leftFirst) << c.expectedTag;
    }
}

// The zone spans y = 1.5 to 2.5 and there is no floor, so the ball has 1.2 s to enter it, leave it
// and drop below y = 0.
TEST_F(Contacts, TriggersDoNotPushAndReportEntryOnceToBothSides) {
    GameObject& zone = StaticBox("Zone", {0, 2, 0}, {4, 1, 4});
    zone.GetComponent<Collider>()->isTrigger = true;
    auto* zoneRec = zone.AddComponent<Recorder>();
    GameObject& ball = Ball("Ball", {0, 5, 0});
    auto* ballRec = ball.AddComponent<Recorder>();
    w.Step(60);
    EXPECT_LT(ball.transform().position().y, 0.0f) << "fell straight through";
    // Comparing the whole list checks the count as well as the name: an event for every step spent
    // inside would make it longer.
    EXPECT_EQ(zoneRec->triggers, std::vector<std::string>{"Ball"});
    EXPECT_EQ(ballRec->triggers, std::vector<std::string>{"Zone"});
    EXPECT_TRUE(zoneRec->collisions.empty());
    EXPECT_TRUE(ballRec->collisions.empty());
}

// Neither side is dynamic, and Bullet's default filter groups leave such pairs out, so this pair
// has to be let through on purpose for the coin to hear of the player.
TEST_F(Contacts, TriggerOnAKinematicBodyMeetsStaticColliders) {
    GameObject& coin = StaticBox("Coin", {3, 0, 0}, {0.5f, 0.5f, 0.5f});
    coin.GetComponent<Collider>()->isTrigger = true;
    auto* coinRec = coin.AddComponent<Recorder>();
    GameObject& player = Make("Player", {0, 0, 0});
    player.AddComponent<SphereCollider>();
    player.AddComponent<Rigidbody>()->isKinematic = true;
    w.Step(2);
    EXPECT_TRUE(coinRec->triggers.empty());
    // The move goes through the transform and not the body, so the next step has to carry it into
    // the physics world before it looks for pairs.
    player.transform().SetPosition({3, 0, 0});
    w.Step(2);
    EXPECT_EQ(coinRec->triggers, std::vector<std::string>{"Player"});
}

TEST_F(Contacts, APieceSwitchedToDefaultAndBackLeavesAndReturnsToQueriesAndContacts) {
    const int red = layers::NameToLayer("StickableRed");
    const int playerLayer = layers::NameToLayer("Player");
    ASSERT_GE(red, 0);
    ASSERT_GE(playerLayer, 0);
    physics::IgnoreLayerCollision("Default", "Player");
    EXPECT_TRUE(physics::GetIgnoreLayerCollision(layers::kDefault, playerLayer));
    EXPECT_TRUE(physics::GetIgnoreLayerCollision(playerLayer, layers::kDefault)) << "symmetric";
    // Ignoring Default clears bit 0 of the Player mask and leaves the other 31 bits set.
    EXPECT_EQ(physics::GetLayerCollisionMask(playerLayer), ~1u);
    // The piece's top is at y = 0.5, so the ball of radius 0.5 centred at y = 1 starts out just
    // touching it.
    GameObject& piece = StaticBox("Piece", {0, 0, 0}, {2, 1, 2}, red);
    GameObject& ball = Ball("Ball", {0, 1.0f, 0});
    ball.SetLayer(playerLayer);
    auto* rec = ball.AddComponent<Recorder>();
    const uint32_t mask = layers::GetMask({"StickableRed"});
    std::vector<Collider*> found;

    w.Step(5);
    EXPECT_EQ(rec->collisions.size(), 1u);
    EXPECT_EQ(physics::OverlapSphere({0, 0, 0}, 3.0f, found, mask), 1);
    EXPECT_TRUE(physics::Raycast({0, -5, 0}, {0, 1, 0}, 10.0f, mask));

    // The Player layer ignores Default, so this one change hides the piece from the red mask and
    // also takes away the ball's support. The two queries that follow run before any step and must
    // see it already.
    piece.SetLayer(layers::kDefault);
    EXPECT_EQ(physics::OverlapSphere({0, 0, 0}, 3.0f, found, mask), 0) << "at once for queries";
    EXPECT_FALSE(physics::Raycast({0, -5, 0}, {0, 1, 0}, 10.0f, mask));
    w.Step(40);
    EXPECT_LT(ball.transform().position().y, 0.0f) << "no longer held up by the piece";

    ball.transform().SetPosition({0, 1.0f, 0});
    // Clears the speed gained in the 0.8 s fall, so that the ball meets the piece again from the
    // same resting start as the first time.
    Body(ball).SetVelocity(Vec3(0.0f));
    piece.SetLayer(red);
    EXPECT_EQ(physics::OverlapSphere({0, 0, 0}, 3.0f, found, mask), 1);
    w.Step(3);
    EXPECT_EQ(rec->collisions.size(), 2u) << "a new contact once it is back";
}

TEST_F(Contacts, ADeactivatedObjectRaisesNothingMore) {
    // Two balls land on the floor in the same step; the first handler switches the other off.
    GameObject& floor = Floor();
    auto* floorRec = floor.AddComponent<Recorder>();
    GameObject& a = Ball("A", {-2, 0.6f, 0});
    GameObject& b = Ball("B", {2, 0.6f, 0});
    auto* bRec = b.AddComponent<Recorder>();
    // The handler covers both orders, so whichever ball is reported first switches off the other.
    // Recorder stores the hit before it calls this, so the first contact is on record either way.
    floorRec->onCollision = [&](const Collision& c) {
        if (c.gameObject == &a) b.SetActive(false);
        if (c.gameObject == &b) a.SetActive(false);
    };
    // Both balls start with a gap of 0.1 above the floor and land together, so B's event is
    // already due when A's handler switches B off. It has to be dropped at delivery, for the floor
    // as well as for B.
    w.Step(10);
    // A was made first, so its pair with the floor comes first.
    ASSERT_EQ(floorRec->collisions.size(), 1u);
    EXPECT_EQ(floorRec->collisions[0].other, "A");
    EXPECT_TRUE(bRec->collisions.empty());
    // The floor has no Rigidbody and does not count as a body. Of the two balls, the inactive one
    // has given up its body.
    EXPECT_EQ(PhysicsWorld::Current().bullet().bodyCount(), 1);
}

// The upper box spans y = 4.4 to 5.6 and the lower one 3.4 to 4.6, so they overlap by 0.2 from the
// start. If the pair were allowed to collide, a contact would be raised and the lower box pushed
// down.
TEST_F(Contacts, JointLinkedBodiesDoNotCollide) {
    GameObject& upper = Make("Upper", {0, 5, 0});
    upper.AddComponent<BoxCollider>()->size = {0.5f, 1.2f, 0.5f};
    upper.AddComponent<Rigidbody>()->isKinematic = true;
    auto* upperRec = upper.AddComponent<Recorder>();
    GameObject& lower = Make("Lower", {0, 4, 0});
    lower.AddComponent<BoxCollider>()->size = {0.5f, 1.2f, 0.5f};  // overlaps the upper part
    lower.AddComponent<Rigidbody>();
    auto* hinge = lower.AddComponent<HingeJoint>();
    hinge->connectedBody = upper.GetComponent<Rigidbody>();
    // The anchor is local to the lower box, so it lies at y = 4.5 in the world, straight above the
    // box's centre. The box thus hangs in balance, and any real movement from y = 4 means that
    // something other than the hinge acted on it.
    hinge->anchor = {0, 0.5f, 0};
    w.Step(30);
    EXPECT_TRUE(hinge->isConnected());
    EXPECT_TRUE(upperRec->collisions.empty());
    EXPECT_NEAR(lower.transform().position().y, 4.0f, 0.05f) << "hangs from the hinge";
}

}  // namespace
}  // namespace eng::testing
