// Physics cost: a fixed step through the engine's physics world against bare Bullet stepping the
// same bodies with the same settings, and the scene queries in a 200-collider scene.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/GameObject.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Physics.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

namespace {

using eng::Vec3;

// The scene both sides build: a floor in a walled pen and n bodies of three shapes in a pile.
struct BodyPlan {
    int shape;  // 0 box, 1 sphere, 2 capsule
    Vec3 pos;
};
// Stacks bodies in layers of 25, each a 5 by 5 grid with 1.2 spacing centred on the origin. For i
// = 37, layer is 1 and k is 12, giving a sphere (37 % 3 = 1) at (0, 2.3, 0). The result depends on
// n alone, so both step benchmarks start from identical piles.
std::vector<BodyPlan> Bodies(int n) {
    std::vector<BodyPlan> out;
    for (int i = 0; i < n; ++i) {
        int layer = i / 25;
        int k = i % 25;
        out.push_back(
            {i % 3, Vec3((k % 5) * 1.2f - 2.4f, 1.0f + layer * 1.3f, (k / 5) * 1.2f - 2.4f)});
    }
    return out;
}
// Here size is the full edge length; the Bullet side halves it because btBoxShape takes half
// extents.
struct StaticPlan {
    Vec3 pos, size;
};
const StaticPlan kStatics[] = {
    {{0, -0.5f, 0}, {20, 1, 20}}, {{-4, 2, 0}, {1, 4, 9}}, {{4, 2, 0}, {1, 4, 9}},
    {{0, 2, -4}, {9, 4, 1}},      {{0, 2, 4}, {9, 4, 1}},
};
// 30 steps of 0.02 s let the pile fall for 0.6 s before timing. Both sides must use the same
// count, or their height counters stop being comparable.
constexpr int kWarmSteps = 30;

// Builds the shared plan from engine components and times PhysicsWorld::FixedStep by itself,
// without the rest of a world frame. Shape sizes, step length and warm-up must stay matched with
// BM_StepBareBullet; a change on one side needs the same change on the other.
void BM_StepEngine(benchmark::State& state) {
    eng::TestWorld w{eng::EngineConfig{}, 0.02f};
    std::vector<eng::Rigidbody*> bodies;
    for (const StaticPlan& s : kStatics) {
        auto& go = w.Create("Static");
        go.transform().SetPosition(s.pos);
        go.AddComponent<eng::BoxCollider>()->size = s.size;
    }
    for (const BodyPlan& b : Bodies(static_cast<int>(state.range(0)))) {
        auto& go = w.Create("Body");
        go.transform().SetPosition(b.pos);
        if (b.shape == 0) go.AddComponent<eng::BoxCollider>()->size = Vec3(0.8f);
        if (b.shape == 1) go.AddComponent<eng::SphereCollider>()->radius = 0.45f;
        if (b.shape == 2) {
            auto* c = go.AddComponent<eng::CapsuleCollider>();
            c->radius = 0.3f;
            c->height = 1.0f;
        }
        bodies.push_back(go.AddComponent<eng::Rigidbody>());
    }
    eng::PhysicsWorld& pw = eng::PhysicsWorld::Current();
    for (int i = 0; i < kWarmSteps; ++i) pw.FixedStep(0.02f);
    // Both sides must simulate the same motion for the times to compare.
    double height = 0;
    for (eng::Rigidbody* rb : bodies) height += rb->position().y;
    state.counters["height"] = height;
    for (auto _ : state) pw.FixedStep(0.02f);
}

// The baseline: the same plan built straight on Bullet, with solver iterations, sleeping
// thresholds and damping set by hand. The world keeps pointers to the dispatcher, broadphase,
// solver and configuration, so those are declared first and destroyed last.
void BM_StepBareBullet(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 10;
    // Bullet then refreshes bounding boxes for active objects only, so the sleeping floor and
    // walls cost nothing there.
    world.setForceUpdateAllAabbs(false);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    // Bullet objects refer to their shapes without owning them. Declaring objects after shapes
    // destroys the objects first.
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const StaticPlan& s : kStatics) {
        shapes.emplace_back(new btBoxShape(btVector3(s.size.x, s.size.y, s.size.z) * 0.5f));
        auto* o = new btCollisionObject();
        o->setCollisionShape(shapes.back().get());
        o->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(s.pos.x, s.pos.y, s.pos.z)));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // A group and mask of -1 have all bits set, so filtering rejects no pair.
        world.addCollisionObject(o, -1, -1);
        o->setActivationState(ISLAND_SLEEPING);
        objects.emplace_back(o);
    }
    for (const BodyPlan& b : Bodies(static_cast<int>(state.range(0)))) {
        if (b.shape == 0) shapes.emplace_back(new btBoxShape(btVector3(0.4f, 0.4f, 0.4f)));
        if (b.shape == 1) shapes.emplace_back(new btSphereShape(0.45f));
        // Bullet's capsule height leaves out the round caps: 0.4 + 2 * 0.3 = 1.0, the height given
        // to the engine's capsule.
        if (b.shape == 2) shapes.emplace_back(new btCapsuleShape(0.3f, 0.4f));
        btVector3 inertia;
        // The inertia must be computed for the same mass that the construction info receives. Left
        // at zero, Bullet would treat the body as unable to rotate.
        shapes.back()->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, shapes.back().get(), inertia);
        auto* rb = new btRigidBody(ci);
        rb->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(b.pos.x, b.pos.y, b.pos.z)));
        rb->setSleepingThresholds(0.05f, 0.05f);
        // The engine maps angular drag 0.05 per 0.02 s step to Bullet's damping this way.
        rb->setDamping(0.0f, 1.0f - std::pow(1.0f + 0.02f * 0.05f, -1.0f / 0.02f));
        world.addRigidBody(rb, -1, -1);
        objects.emplace_back(rb);
    }
    // Two 0.01 s steps cover the same 0.02 s as one FixedStep call. With maxSubSteps at 0, Bullet
    // advances by exactly the time passed in, with no accumulator or interpolation.
    auto step = [&] {
        world.stepSimulation(0.01f, 0, 0.01f);
        world.stepSimulation(0.01f, 0, 0.01f);
    };
    for (int i = 0; i < kWarmSteps; ++i) step();
    double height = 0;
    // The floor and walls are plain collision objects, so upcast returns null for them and only
    // the moving bodies are summed, as on the engine side.
    for (auto& o : objects)
        if (btRigidBody::upcast(o.get())) height += o->getWorldTransform().getOrigin().y();
    state.counters["height"] = height;
    for (auto _ : state) step();
    // The objects are destroyed before the world, whose destructor still visits whatever is
    // registered, so they have to be taken out first.
    for (auto& o : objects) world.removeCollisionObject(o.get());
}

// 50 bodies make two layers of the pile and 200 make eight. Both benchmarks need the same
// arguments for their rows to pair up.
BENCHMARK(BM_StepEngine)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepBareBullet)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// 200 colliders: 150 static pieces on several layers scattered in a 40-unit cube, 50 bodies.
struct QueryScene {
    eng::TestWorld w{eng::EngineConfig{}, 0.02f};
    std::vector<Vec3> origins, dirs;
    QueryScene() {
        // The fixed seed gives each query benchmark the same pieces and rays. The rays continue
        // the same random sequence, so an extra draw in the piece loop changes them too.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-20.0f, 20.0f);
        for (int i = 0; i < 200; ++i) {
            auto& go = w.Create("Piece");
            go.transform().SetPosition({u(rng), u(rng), u(rng)});
            // Layers cycle through 8 to 11 while shapes cycle by three, so each layer gets all
            // three shapes, with the pairing repeating every 12 pieces.
            go.SetLayer(8 + i % 4);
            if (i % 3 == 0) go.AddComponent<eng::BoxCollider>()->size = Vec3(2.0f);
            if (i % 3 == 1) go.AddComponent<eng::SphereCollider>()->radius = 1.0f;
            if (i % 3 == 2) go.AddComponent<eng::CapsuleCollider>();
            // The last 50 pieces get bodies. Being kinematic, they are not pulled away by gravity
            // during the step below.
            if (i >= 150) go.AddComponent<eng::Rigidbody>()->isKinematic = true;
        }
        eng::PhysicsWorld::Current().FixedStep(0.02f);
        for (int i = 0; i < 256; ++i) {
            origins.push_back({u(rng), u(rng), u(rng)});
            dirs.push_back(glm::normalize(Vec3(u(rng), u(rng), u(rng))));
        }
    }
};

void BM_Raycast(benchmark::State& state) {
    QueryScene s;
    eng::physics::RaycastHit hit;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The mask 255 wraps i over the 256 stored rays (i = 256 reuses ray 0). It relies on that
        // count being a power of two and has to change with it.
        hits += eng::physics::Raycast(s.origins[i & 255], s.dirs[i & 255], hit, 30.0f);
        ++i;
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(i);
    state.SetItemsProcessed(static_cast<int64_t>(i));
}

void BM_SphereCast(benchmark::State& state) {
    QueryScene s;
    eng::physics::RaycastHit hit;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // Uses the same origins, directions and 30-unit range as BM_Raycast, so the difference in
        // time comes from sweeping a 0.3 radius.
        hits += eng::physics::SphereCast(s.origins[i & 255], 0.3f, s.dirs[i & 255], hit, 30.0f);
        ++i;
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(i);
    state.SetItemsProcessed(static_cast<int64_t>(i));
}

void BM_OverlapSphere(benchmark::State& state) {
    QueryScene s;
    std::vector<eng::Collider*> out;
    // Reserved up front so that growing the result list for up to 64 colliders does not allocate
    // during timing.
    out.reserve(64);
    size_t i = 0, found = 0;
    for (auto _ : state) {
        // The layer mask is looked up by name inside the loop, so that cost is part of the
        // measured time.
        found += static_cast<size_t>(eng::physics::OverlapSphere(
            s.origins[i & 255], 2.0f, out, eng::layers::GetMask({"StickableRed"})));
        ++i;
    }
    // An average number of colliders per query, not a hit percentage as in the two casts.
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(i);
    state.SetItemsProcessed(static_cast<int64_t>(i));
}

BENCHMARK(BM_Raycast);
BENCHMARK(BM_SphereCast);
BENCHMARK(BM_OverlapSphere);

}  // namespace

BENCHMARK_MAIN();
