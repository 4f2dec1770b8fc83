// Physics in scenes: bodies and joints from a scene file, a fresh world per load, triggers
// carried by bodies, wireframes.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PhysicsFixture.h"
#include "content/Content.h"
#include "core/DebugDraw.h"
#include "core/Scene.h"
#include "physics/PhysicsTypes.h"

namespace eng::testing {
namespace {

using Scenes = PhysicsTest;

TEST(PhysicsFiles, BodiesCollidersAndJointsComeFromSceneFiles) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("mh_physics_" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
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
        w.Step(100);
        EXPECT_TRUE(hinge->isConnected());
        EXPECT_NEAR(bob->transform().position().y, 4.0f, 0.05f) << "held by the hinge";
        EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f) << "landed on the floor";
        std::vector<Collider*> red;
        EXPECT_EQ(physics::OverlapSphere({3, 4, 0}, 0.5f, red, layers::GetMask({"StickableRed"})),
                  1);
    }
    fs::remove_all(root);
}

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
    auto* first = w.engine().activeScene().Find("Ball")->GetComponent<Recorder>();
    EXPECT_EQ(first->collisions.size(), 1u);
    w.Load("Drop");
    EXPECT_EQ(physics::Gravity(), Vec3(0, -9.81f, 0));
    EXPECT_EQ(PhysicsWorld::Current().bullet().bodyCount(), 1);
    EXPECT_EQ(PhysicsWorld::Current().bullet().colliderCount(), 2);
    w.Step(60);
    GameObject* ball = w.engine().activeScene().Find("Ball");
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(ball->GetComponent<Recorder>()->collisions.size(), 1u);
}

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
    w.Step(30);  // the sensor, 1.5 ahead, reaches the wall (3 units on) before the body does
    EXPECT_EQ(sensorRec->triggers, std::vector<std::string>{"Wall"});
    EXPECT_EQ(wallRec->triggers, std::vector<std::string>{"Sensor"});
    EXPECT_EQ(runnerRec->triggers, std::vector<std::string>{"Wall"})
        << "the body's object hears it";
    EXPECT_TRUE(runnerRec->collisions.empty());
}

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

TEST_F(Scenes, CollidersDrawTheirWireframesInWorldScale) {
    GameObject& go = Make("Box", {1, 2, 3});
    go.transform().SetLocalScale({2, 2, 2});
    auto* box = go.AddComponent<BoxCollider>();
    box->size = {1, 2, 3};
    box->center = {0, 1, 0};
    RecordingDraw d;
    box->OnDebugDraw(d);
    EXPECT_EQ(d.boxes, 1);
    EXPECT_EQ(d.lastCenter, Vec3(1, 4, 3));
    EXPECT_EQ(d.lastHalf, Vec3(1, 2, 3));
    auto* ball = go.AddComponent<SphereCollider>();
    ball->OnDebugDraw(d);
    EXPECT_EQ(d.lastRadius, 1.0f);
    auto* capsule = go.AddComponent<CapsuleCollider>();
    capsule->OnDebugDraw(d);
    EXPECT_EQ(d.spheres, 3);
    EXPECT_EQ(d.lines, 4);
}

}  // namespace
}  // namespace eng::testing
