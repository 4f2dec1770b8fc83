// After warm-up, physics steps and queries allocate nothing: neither through operator new nor
// from the heap through Bullet's allocator (the physics module's own, which counts).
#include "AllocCounter.h"
#include "Ragdoll.h"
#include "physics/BulletMemory.h"

namespace eng::testing {
namespace {

class Quiet : public Component {
  public:
    int contacts = 0, triggers = 0;
    void OnCollision(const Collision&) override { ++contacts; }
    void OnTriggerEnter(Collider&) override { ++triggers; }
};

TEST(PhysicsAllocations, StepsAndQueriesAllocateNothingOnceWarm) {
    TestWorld w{EngineConfig{}, 0.02f};
    GameObject& floor = w.Create("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->size = {40, 1, 40};
    auto* quiet = floor.AddComponent<Quiet>();
    // Balls that start in a tight pile (the most contacts they will ever have, so Bullet's
    // arrays reach their size in the warm-up) and keep hopping (new contacts every so often).
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 40; ++i) {
        GameObject& b = w.Create("Ball");
        b.transform().SetPosition({(i % 8) * 0.78f - 3.0f, 0.4f + (i / 8) * 0.78f, 0});
        b.AddComponent<SphereCollider>()->radius = 0.4f;
        balls.push_back(b.AddComponent<Rigidbody>());
    }
    // A trigger that a kinematic box sweeps through, and a hanging ragdoll.
    GameObject& zone = w.Create("Zone");
    zone.transform().SetPosition({0, 6, 5});
    auto* zc = zone.AddComponent<BoxCollider>();
    zc->isTrigger = true;
    zc->size = {2, 2, 2};
    GameObject& mover = w.Create("Mover");
    mover.AddComponent<BoxCollider>();
    mover.AddComponent<Rigidbody>()->isKinematic = true;
    Ragdoll r = BuildRagdoll(w, {8, 6, 0}, true);

    std::vector<Collider*> overlaps;
    overlaps.reserve(64);
    physics::RaycastHit hit;
    int frame = 0;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            float t = static_cast<float>(frame) * 0.02f;
            mover.transform().SetPosition({std::sin(t) * 4.0f, 6, 5});
            r.parts[0]->transform().SetPosition({8 + std::sin(t * 2.0f), 6, 0});
            if (frame % 25 == 0)  // keep the balls hopping
                for (Rigidbody* b : balls) b->AddForce({0, 4, 0}, ForceMode::VelocityChange);
            w.Step(1);
            for (int k = 0; k < 5; ++k) {
                physics::Raycast({k - 2.0f, 10, 0}, {0, -1, 0}, hit);
                physics::SphereCast({k - 2.0f, 10, 0}, 0.3f, {0, -1, 0}, hit);
                physics::OverlapSphere({k - 2.0f, 1, 0}, 2.0f, overlaps);
            }
        }
    };
    run(400);  // warm-up: pools, pair caches and event buffers reach their sizes
    mh::AllocCounter count;
    const physics::BulletMemoryStats bulletBefore = physics::BulletMemory();
    int contactsBefore = quiet->contacts;
    run(200);
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_EQ(physics::BulletMemory().heapAllocations - bulletBefore.heapAllocations, 0u);
    EXPECT_GT(quiet->contacts, contactsBefore) << "events were raised in the measured frames";
    EXPECT_GT(physics::BulletMemory().requests, 0u) << "the allocator sees Bullet's requests";
}

}  // namespace
}  // namespace eng::testing
