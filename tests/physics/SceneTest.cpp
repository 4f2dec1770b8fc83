// Physics in scenes: bodies and joints from a scene file, a fresh world per load, triggers
// carried by bodies, wireframes.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "PhysicsFixture.h"
#include "content/Content.h"
#include "core/DebugDraw.h"
#include "core/Scene.h"
#include "physics/PhysicsTypes.h"
#include "support/TempDir.h"

namespace eng::testing {
namespace {

using Scenes = PhysicsTest;

// Covers the path from JSON through registered component types to simulated bodies, with the scene
// loaded by name as the game would.
TEST(PhysicsFiles, BodiesCollidersAndJointsComeFromSceneFiles) {
    namespace fs = std::filesystem;
    mh::TempDir dir("mh_physics_files");
    const fs::path root = dir.path();
    fs::create_directories(root / "scenes");
    // Each ofstream is a temporary, so it closes and flushes at its semicolon, before anything
    // reads the file.
    std::ofstream(root / "project.json") << R"({"tags": ["Player"]})";
    std::ofstream(root / "scenes/Drop.scene.json") << R"({"objects": [
      {"name": "Settings", "components": [{"type": "PhysicsSettings", "gravity": [0, -20, 0]}]},
      {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
      {"name": "Anchor", "transform": {"position": [3, 5, 0]},
       "components": [{"type": "Rigidbody", "isKinematic": true},
                      {"type": "SphereCollider", "radius": 0.2}]},
      {"name": "Bob", "layer": "StickableRed", "transform": {"position": [3, 4, 0]},
       "components": [{"type": "Rigidbody", "mass": 2, "constraints": 120},
                      {"type": "CapsuleCollider", "radius": 0.25, "height": 1.0, "isTrigger": false},
                      {"type": "HingeJoint", "connectedBody": "Anchor", "anchor": [0, 0.5, 0],
                       "axis": [0, 0, 1]}]},
      {"name": "Ball", "transform": {"position": [0, 3, 0]},
       "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.25}]}
    ]})";
    {
        TestWorld w{EngineConfig{}, 0.02f};
        physics::RegisterPhysicsTypes();
        content::Install(w.engine(), root.string());
        w.Load("Drop");
        EXPECT_EQ(w.LogCount("Error"), 0);
        Scene& s = w.engine().activeScene();
        GameObject* bob = s.Find("Bob");
        GameObject* ball = s.Find("Ball");
        ASSERT_TRUE(bob && ball);
        EXPECT_EQ(physics::Gravity(), Vec3(0, -20, 0)) << "the scene's own gravity";
        auto* rb = bob->GetComponent<Rigidbody>();
        EXPECT_EQ(rb->mass, 2.0f);
        EXPECT_EQ(rb->constraints, 120);
        auto* hinge = bob->GetComponent<HingeJoint>();
        ASSERT_NE(hinge, nullptr);
        EXPECT_EQ(hinge->connectedBody.get(), s.Find("Anchor")->GetComponent<Rigidbody>());
        // 100 steps of 0.02 s make 2 s; under gravity 20 the ball needs only about 0.52 s for the
        // 2.75 units down to its resting height.
        w.Step(100);
        EXPECT_TRUE(hinge->isConnected());
        // The hinge's anchor is at y 4 + 0.5 = 4.5, straight above Bob's centre, so gravity has no
        // turning effect and he should stay where the file put him.
        EXPECT_NEAR(bob->transform().position().y, 4.0f, 0.05f) << "held by the hinge";
        EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f) << "landed on the floor";
        // Finds Bob only if the layer name in the file reached his collider, since the mask lets
        // no other layer through.
        std::vector<Collider*> red;
        EXPECT_EQ(physics::OverlapSphere({3, 4, 0}, 0.5f, red, layers::GetMask({"StickableRed"})),
                  1);
    }
}

// Both loads run the same builder, so the second one shows that neither the changed gravity nor
// the old bodies are carried over.
TEST_F(Scenes, EachLoadStartsAFreshWorldAndResetsGravity) {
    scenes::Register("Drop", [] {
        GameObject& floor = CreateGameObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>()->size = {10, 1, 10};
        GameObject& ball = CreateGameObject("Ball");
        ball.transform().SetPosition({0, 2, 0});
        ball.AddComponent<SphereCollider>();
        ball.AddComponent<Rigidbody>();
        ball.AddComponent<Recorder>();
    });
    w.Load("Drop");
    physics::SetGravity({0, -30, 0});
    w.Step(60);
    // Read before the second Load, which destroys this ball and its Recorder.
    auto* first = w.engine().activeScene().Find("Ball")->GetComponent<Recorder>();
    EXPECT_EQ(first->collisions.size(), 1u);
    w.Load("Drop");
    EXPECT_EQ(physics::Gravity(), Vec3(0, -9.81f, 0));
    // The floor has no Rigidbody, so it counts as a collider without a body; leftovers from the
    // first load would make these 2 and 4.
    EXPECT_EQ(PhysicsWorld::Current().bullet().bodyCount(), 1);
    EXPECT_EQ(PhysicsWorld::Current().bullet().colliderCount(), 2);
    w.Step(60);
    GameObject* ball = w.engine().activeScene().Find("Ball");
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(ball->GetComponent<Recorder>()->collisions.size(), 1u);
}

// The sensor is a child object whose trigger belongs to the runner's body. Its events reach both
// the sensor's object and the body's object, while the wall is told the sensor's name, not the
// runner's.
TEST_F(Scenes, ATriggerOnABodyFollowsItAndSkipsItsOwnBody) {
    GameObject& wall = StaticBox("Wall", {0, 0, 5}, {4, 4, 0.5f});
    auto* wallRec = wall.AddComponent<Recorder>();
    GameObject& runner = Make("Runner", {0, 0, 0});
    runner.AddComponent<CapsuleCollider>();
    auto* rb = runner.AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* runnerRec = runner.AddComponent<Recorder>();
    GameObject& sensor = Make("Sensor", {0, 0, 1.5f}, &runner.transform());
    auto* s = sensor.AddComponent<SphereCollider>();
    s->isTrigger = true;
    auto* sensorRec = sensor.AddComponent<Recorder>();
    w.Step(1);
    EXPECT_TRUE(sensorRec->triggers.empty()) << "not with its own body";
    rb->SetVelocity({0, 0, 5});
    // 30 steps of 0.02 s at speed 5 carry the runner's centre to z 3 at most, short of the wall's
    // near face at 5 - 0.25 = 4.75, so no collision is expected; the sensor's centre gets to about
    // 4.5.
    w.Step(30);  // the sensor, 1.5 ahead, reaches the wall (3 units on) before the body does
    EXPECT_EQ(sensorRec->triggers, std::vector<std::string>{"Wall"});
    EXPECT_EQ(wallRec->triggers, std::vector<std::string>{"Sensor"});
    EXPECT_EQ(runnerRec->triggers, std::vector<std::string>{"Wall"})
        << "the body's object hears it";
    EXPECT_TRUE(runnerRec->collisions.empty());
}

// Counts the shapes a collider draws and keeps the last one's geometry. Boxes and spheres share
// lastCenter, so it has to be read before the next draw.
class RecordingDraw : public DebugDraw {
  public:
    int lines = 0, spheres = 0, boxes = 0;
    Vec3 lastCenter{0.0f}, lastHalf{0.0f};
    float lastRadius = 0.0f;
    void Line(const Vec3&, const Vec3&, const Color&) override { ++lines; }
    void WireSphere(const Vec3& c, float r, const Color&) override {
        ++spheres;
        lastCenter = c;
        lastRadius = r;
    }
    void SolidSphere(const Vec3&, float, const Color&) override {}
    void WireBox(const Vec3& c, const Vec3& half, const Quat&, const Color&) override {
        ++boxes;
        lastCenter = c;
        lastHalf = half;
    }
};

// Turns and slides its static collider every step, as tweened pieces do.
class Sweeper : public Component {
  public:
    float phase = 0.0f;
    void PhysicsStep(float dt) override {
        phase += dt;
        transform().SetRotation(math::Euler(0, 0, std::sin(phase * 2.0f) * 25.0f));
        // The slide adds to the current position, whereas the rotation is worked out afresh from
        // phase. At 0.02 s a step the cosine sums to a swing of about 0.01 / (3 * 0.02) = 0.17
        // either way, so pieces stay near their places.
        transform().SetPosition(transform().position() + Vec3(std::cos(phase * 3.0f) * 0.01f, 0, 0));
    }
};

// One run in a new world gives the reference hash; a world that has already held, stepped and
// destroyed other objects must then give the same one, bit for bit and with no tolerance.
TEST(PhysicsScenes, AReloadedSceneSimulatesAsInAFreshProcess) {
    // A course of moving static pieces with balls bouncing down it, and a scene before it that
    // made and dropped colliders in another order.
    scenes::Register("Course", [] {
        for (int i = 0; i < 12; ++i) {
            GameObject& piece = CreateGameObject("Piece");
            piece.transform().SetPosition({(i % 4) * 1.1f - 1.5f, 3.0f - (i / 4) * 1.2f, 0});
            piece.AddComponent<BoxCollider>()->size = {1.0f, 0.2f, 1.0f};
            piece.AddComponent<Sweeper>()->phase = static_cast<float>(i) * 0.37f;
        }
        for (int i = 0; i < 6; ++i) {
            GameObject& ball = CreateGameObject("Ball");
            ball.transform().SetPosition({i * 0.55f - 1.4f, 4.5f + (i % 2) * 0.3f, 0.1f * (i % 3)});
            ball.AddComponent<SphereCollider>()->radius = 0.22f;
            ball.AddComponent<Rigidbody>();
        }
    });
    scenes::Register("Clutter", [] {
        for (int i = 0; i < 40; ++i) {
            GameObject& go = CreateGameObject("Clutter");
            go.transform().SetPosition({float(i % 8), float(i / 8), 3.0f});
            go.AddComponent<BoxCollider>();
            if (i % 3 == 0) go.AddComponent<Rigidbody>();
        }
    });
    auto play = [](TestWorld& world) {
        world.Load("Course");
        world.Step(150);
        uint64_t h = 1469598103934665603ull;
        // The hash depends on order, so the bodies must also be listed in the same order each
        // time.
        for (Rigidbody* rb : FindObjectsOfType<Rigidbody>()) {
            Vec3 p = rb->transform().position();
            Vec3 v = rb->velocity();
            for (float f : {p.x, p.y, p.z, v.x, v.y, v.z}) {
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                // Multiplying by an odd number is reversible modulo 2^64, so a difference in a
                // single float survives to the final hash.
                h = (h ^ bits) * 1099511628211ull;
            }
        }
        return h;
    };
    uint64_t fresh;
    {
        TestWorld once{EngineConfig{}, 0.02f};
        fresh = play(once);
    }
    TestWorld used{EngineConfig{}, 0.02f};
    used.Load("Clutter");
    used.Step(20);
    // Some go in the middle of the scene's life, the rest with it.
    std::vector<GameObject*> all;
    // Copied first, because destroying a root changes the list being walked.
    for (Transform* t : used.engine().activeScene().roots()) all.push_back(&t->gameObject());
    // Takes objects 1, 5, 9 and so on up to 37, ten of the 40; 9, 21 and 33 have a Rigidbody, so
    // bodies and bare colliders both leave gaps.
    for (size_t i = 1; i < all.size(); i += 4) DestroyImmediate(*all[i]);
    used.Step(5);
    EXPECT_EQ(play(used), fresh);
    EXPECT_EQ(play(used), fresh) << "and once more after itself";
}

TEST_F(Scenes, CollidersDrawTheirWireframesInWorldScale) {
    GameObject& go = Make("Box", {1, 2, 3});
    go.transform().SetLocalScale({2, 2, 2});
    auto* box = go.AddComponent<BoxCollider>();
    box->size = {1, 2, 3};
    box->center = {0, 1, 0};
    RecordingDraw d;
    box->OnDebugDraw(d);
    EXPECT_EQ(d.boxes, 1);
    // The centre offset is scaled too: y is 2 + 1 * 2 = 4. The half size is size * 2 / 2, which
    // equals size here.
    EXPECT_EQ(d.lastCenter, Vec3(1, 4, 3));
    EXPECT_EQ(d.lastHalf, Vec3(1, 2, 3));
    auto* ball = go.AddComponent<SphereCollider>();
    ball->OnDebugDraw(d);
    EXPECT_EQ(d.lastRadius, 1.0f);
    auto* capsule = go.AddComponent<CapsuleCollider>();
    capsule->OnDebugDraw(d);
    // Running totals: one sphere from the ball collider and two from the capsule, which also draws
    // the four lines.
    EXPECT_EQ(d.spheres, 3);
    EXPECT_EQ(d.lines, 4);
}

}  // namespace
}  // namespace eng::testing
