// Static batches, headless with frames gathered: what they merge, what leaves them and when,
// offered instances, and steady frames.
#include <gtest/gtest.h>

#include "core/TestWorld.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "render/StaticBatch.h"
#include "support/AllocCounter.h"

namespace eng::render {
namespace {

// Offers its instances to the batch it stands in every frame, and draws them itself when the
// batch does not take them (as the prop drawers do).
class Offering : public Component {
  public:
    std::shared_ptr<Mesh> mesh = Mesh::Cube();
    std::vector<std::shared_ptr<Material>> materials{std::make_shared<Material>()};
    std::vector<Mat4> matrices;
    bool batched = false;
    void Update(float) override {
        StaticBatch* batch = gameObject().GetComponentInParent<StaticBatch>();
        batched =
            batch && batch->Offer(*this, mesh, materials, matrices.data(), matrices.size(), true);
        if (!batched) DrawMeshInstanced(*mesh, 0, *materials[0], matrices.data(), matrices.size());
    }
};

class StaticBatches : public ::testing::Test {
  protected:
    StaticBatches() : renderer(Renderer::Get()) {
        renderer.gatherWithoutDevice = true;
        GameObject& cam = world.Create("Cam");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition(Vec3(0, 0, -10));
        cam.AddComponent<Camera>();
        world.Create("Sun").AddComponent<Light>();
        batch = root.AddComponent<StaticBatch>();
    }
    MeshRenderer& Cube(const char* name, Vec3 pos, Color colour, Transform* parent) {
        GameObject& go = world.Create(name, parent);
        go.transform().SetPosition(pos);
        go.AddComponent<MeshFilter>()->sharedMesh = cube;
        auto m = std::make_shared<Material>();
        m->color = colour;
        auto* r = go.AddComponent<MeshRenderer>();
        r->sharedMaterials = {m};
        return *r;
    }
    const detail::FrameData& Frame() const { return renderer.frameData(); }
    // Main-pass batches of merged meshes, and of the plain cube.
    size_t Batched() const {
        size_t n = 0;
        for (const auto& b : Frame().opaque) n += b.mesh->name == "static batch";
        return n;
    }
    uint32_t CubesOnTheirOwn() const {
        uint32_t n = 0;
        for (const auto& b : Frame().opaque) n += b.mesh == cube.get() ? b.count : 0;
        return n;
    }

    TestWorld world;
    Renderer& renderer;
    std::shared_ptr<Mesh> cube = Mesh::Cube();
    GameObject& root = world.Create("Scenery");
    StaticBatch* batch = nullptr;
};

TEST_F(StaticBatches, MergeTheOpaqueRenderersBelowIntoAMeshPerShadowFlag) {
    MeshRenderer& red = Cube("Red", Vec3(-2, 0, 0), Color(1, 0, 0, 1), &root.transform());
    Cube("Blue", Vec3(2, 1, 0), Color(0, 0, 1, 1), &root.transform());
    Cube("Flat", Vec3(0, -1, 0), Color(1), &root.transform()).castShadows = false;
    MeshRenderer& glass = Cube("Glass", Vec3(0, 1, 0), Color(1, 1, 1, 0.5f), &root.transform());
    glass.sharedMaterials[0]->transparent = true;
    Cube("Off", Vec3(0, 2, 0), Color(1), &root.transform()).gameObject().SetActive(false);
    Cube("Outside", Vec3(0, -2, 0), Color(1), nullptr);
    EXPECT_EQ(batch->builds(), 0);  // nothing until a frame is drawn
    world.Step();
    EXPECT_EQ(batch->builds(), 1);
    EXPECT_EQ(batch->renderers(), 3u);
    EXPECT_TRUE(red.staticBatched());
    EXPECT_FALSE(glass.staticBatched());  // drawn back to front on its own
    ASSERT_EQ(Batched(), 2u);             // what casts and what does not
    EXPECT_EQ(CubesOnTheirOwn(), 1u);     // the one outside the batch
    EXPECT_EQ(Frame().transparent.size(), 1u);
    // The merged mesh is in world space, the colours in its vertices, linear.
    const auto& merged = Frame().opaque[0];
    EXPECT_EQ(Frame().matrices[merged.firstMatrix], Mat4(1.0f));
    EXPECT_EQ(merged.mesh->boundsMin, Vec3(-2.5f, -0.5f, -0.5f));
    EXPECT_EQ(merged.mesh->boundsMax, Vec3(2.5f, 1.5f, 0.5f));
    ASSERT_EQ(merged.mesh->tints.size(), merged.mesh->vertices.size());
    EXPECT_EQ(merged.mesh->tints.front().color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(merged.mesh->tints.back().color, Vec4(0, 0, 1, 1));
    size_t casters = 0;
    for (const auto& s : Frame().shadow) casters += s.mesh->name == "static batch";
    EXPECT_EQ(casters, 1u);
    // Steady frames make nothing again.
    world.Step(3);
    EXPECT_EQ(batch->builds(), 1);
}

// What changes leaves the batch for good and is drawn on its own; the batch is made again.
TEST_F(StaticBatches, WhatChangesLeavesTheBatch) {
    MeshRenderer& mover = Cube("Mover", Vec3(-2, 0, 0), Color(1), &root.transform());
    MeshRenderer& painted = Cube("Painted", Vec3(0, 0, 0), Color(1), &root.transform());
    MeshRenderer& switched = Cube("Switched", Vec3(2, 0, 0), Color(1), &root.transform());
    Cube("Still", Vec3(0, 2, 0), Color(1), &root.transform());
    world.Step();
    ASSERT_EQ(batch->renderers(), 4u);

    mover.transform().SetPosition(Vec3(-2, 1, 0));
    world.Step();
    EXPECT_FALSE(mover.staticBatched());
    EXPECT_EQ(batch->renderers(), 3u);
    EXPECT_EQ(CubesOnTheirOwn(), 1u);
    EXPECT_EQ(batch->builds(), 2);
    EXPECT_EQ(world.LogCount("'Scenery/Mover' changed: it leaves the static batch on 'Scenery'"),
              1);
    mover.transform().SetPosition(Vec3(-2, 0, 0));  // back where it was: it stays out
    world.Step();
    EXPECT_EQ(batch->renderers(), 3u);

    painted.sharedMaterials[0]->color = Color(0, 1, 0, 1);
    world.Step();
    EXPECT_FALSE(painted.staticBatched());
    EXPECT_EQ(CubesOnTheirOwn(), 2u);

    // Switched off, it is not drawn at all; switched on again, it is merged again.
    switched.gameObject().SetActive(false);
    world.Step();
    EXPECT_EQ(batch->renderers(), 1u);
    EXPECT_EQ(CubesOnTheirOwn(), 2u);
    switched.gameObject().SetActive(true);
    world.Step();
    EXPECT_EQ(batch->renderers(), 2u);
    EXPECT_TRUE(switched.staticBatched());

    // Destroyed: made again without it.
    const int builds = batch->builds();
    DestroyImmediate(switched.gameObject());
    world.Step();
    EXPECT_EQ(batch->renderers(), 1u);
    EXPECT_EQ(batch->builds(), builds + 1);

    // Moving the whole batch moves what it holds.
    root.transform().SetPosition(Vec3(0, -3, 0));
    world.Step();
    EXPECT_EQ(batch->renderers(), 1u);
    ASSERT_EQ(Batched(), 1u);
    for (const auto& b : Frame().opaque) {
        if (b.mesh->name == "static batch") {
            EXPECT_FLOAT_EQ(b.mesh->boundsMin.y, -1.5f);
        }
    }
}

TEST_F(StaticBatches, ASwitchedOffBatchLetsItsObjectsDrawThemselves) {
    MeshRenderer& a = Cube("A", Vec3(-1, 0, 0), Color(1), &root.transform());
    Cube("B", Vec3(1, 0, 0), Color(1), &root.transform());
    world.Step();
    EXPECT_EQ(CubesOnTheirOwn(), 0u);
    batch->SetEnabled(false);
    world.Step();
    EXPECT_FALSE(a.staticBatched());
    EXPECT_EQ(CubesOnTheirOwn(), 2u);
    EXPECT_EQ(Batched(), 0u);
    batch->SetEnabled(true);
    world.Step();
    EXPECT_EQ(CubesOnTheirOwn(), 0u);
    EXPECT_EQ(Batched(), 1u);
}

TEST_F(StaticBatches, OfferedInstancesAreDrawnInOneCallAndFollowTheirPlacements) {
    auto* props = world.Create("Props", &root.transform()).AddComponent<Offering>();
    auto second = std::make_shared<Material>();
    second->color = Color(0, 1, 0, 1);
    props->mesh = std::make_shared<Mesh>();
    props->mesh->AppendSubMesh(*cube);
    props->mesh->AppendSubMesh(*cube, math::TRS(Vec3(0, 1, 0), Quat(1, 0, 0, 0), Vec3(0.5f)));
    props->materials.push_back(second);
    for (int i = 0; i < 30; ++i)
        props->matrices.push_back(math::TRS(Vec3(i * 0.2f - 3, 0, 0), Quat(1, 0, 0, 0), Vec3(1)));
    world.Step();
    EXPECT_TRUE(props->batched);
    EXPECT_EQ(batch->offers(), 1u);
    ASSERT_EQ(Batched(), 1u);  // both parts, both colours, every placement
    EXPECT_EQ(Frame().opaque[0].count, 30u);
    // Placements outside the view are culled; moved ones are followed without remaking.
    props->matrices[0] = math::TRS(Vec3(0, 0, -50), Quat(1, 0, 0, 0), Vec3(1));
    world.Step();
    EXPECT_EQ(Frame().opaque[0].count, 29u);
    EXPECT_EQ(batch->builds(), 1);
    // A new material look takes the offer out: its owner draws it again.
    second->color = Color(1, 1, 0, 1);
    world.Step();
    EXPECT_FALSE(props->batched);
    EXPECT_EQ(batch->offers(), 0u);
    EXPECT_EQ(Batched(), 0u);

    // Transparent instances are not taken at all; an owner switched off is left out.
    auto* glass = world.Create("Glass", &root.transform()).AddComponent<Offering>();
    glass->materials[0]->transparent = true;
    glass->matrices.push_back(Mat4(1.0f));
    auto* other = world.Create("Other", &root.transform()).AddComponent<Offering>();
    other->matrices.push_back(Mat4(1.0f));
    world.Step();
    EXPECT_FALSE(glass->batched);
    EXPECT_TRUE(other->batched);
    EXPECT_EQ(batch->offers(), 1u);
    other->SetEnabled(false);
    world.Step();
    EXPECT_EQ(batch->offers(), 0u);
    EXPECT_EQ(Batched(), 0u);
}

TEST_F(StaticBatches, ABatchBelowAnotherHoldsWhatLiesBelowIt) {
    Cube("Outer", Vec3(-1, 0, 0), Color(1), &root.transform());
    GameObject& inner = world.Create("Inner", &root.transform());
    auto* second = inner.AddComponent<StaticBatch>();
    Cube("A", Vec3(1, 0, 0), Color(1), &inner.transform());
    Cube("B", Vec3(2, 0, 0), Color(1), &inner.transform());
    world.Step();
    EXPECT_EQ(batch->renderers(), 1u);
    EXPECT_EQ(second->renderers(), 2u);
    EXPECT_EQ(Batched(), 2u);  // one merged mesh each, nothing drawn twice
    EXPECT_EQ(CubesOnTheirOwn(), 0u);
}

TEST_F(StaticBatches, HeadlessRunsMakeNothing) {
    renderer.gatherWithoutDevice = false;
    MeshRenderer& a = Cube("A", Vec3(0), Color(1), &root.transform());
    world.Step(3);
    EXPECT_EQ(batch->builds(), 0);
    EXPECT_FALSE(a.staticBatched());
}

TEST_F(StaticBatches, SteadyFramesAllocateNothing) {
    for (int i = 0; i < 20; ++i)
        Cube("C", Vec3(i * 0.3f - 3, 0, 0), Color(0.05f * i, 0, 0, 1), &root.transform());
    auto* props = world.Create("Props", &root.transform()).AddComponent<Offering>();
    props->matrices.assign(200, Mat4(1.0f));
    world.Step(3);
    mh::AllocCounter count;
    for (int i = 0; i < 5; ++i) {
        props->matrices[i] = math::TRS(Vec3(0, i, 0), Quat(1, 0, 0, 0), Vec3(1));
        world.Step();
    }
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_EQ(batch->builds(), 1);
}

}  // namespace
}  // namespace eng::render
