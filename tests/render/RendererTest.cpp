// The renderer's CPU side, headless: batching, ordering, queues, overlay passes, debug hooks,
// textures.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/DebugDraw.h"
#include "core/TestWorld.h"
#include "motion/ParticleSystem.h"
#include "render/Camera.h"
#include "render/Draw2D.h"
#include "render/Graphics.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "render/detail/TextureStore.h"

namespace eng::render {
namespace {

// Runs the renderer without a GPU and inspects the frame data it would have drawn. The fixture
// puts a main camera into a fresh world, and tests add objects through a helper that joins a mesh
// with its materials. A test then either calls BuildFrame, which gathers the scene directly, or
// steps the world, which also runs the overlay passes and ends the frame. The renderer comes from
// a global accessor and so outlives each test's world.
class RendererCpu : public ::testing::Test {
  protected:
    RendererCpu() : renderer(Renderer::Get()) {
        GameObject& cam = world.Create("Cam");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition(Vec3(0, 0, -10));  // looking along +z at the objects
        cam.AddComponent<Camera>();
    }
    // Returns the renderer component so that a test can switch it off, reach its object or change
    // its shadow flag in the same statement.
    MeshRenderer& Object(const char* name, std::shared_ptr<Mesh> mesh,
                         std::vector<std::shared_ptr<Material>> mats, Vec3 pos = Vec3(0)) {
        GameObject& go = world.Create(name);
        go.transform().SetPosition(pos);
        go.AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
        auto* r = go.AddComponent<MeshRenderer>();
        r->sharedMaterials = std::move(mats);
        return *r;
    }
    TestWorld world;
    Renderer& renderer;
    std::shared_ptr<Mesh> cube = Mesh::Cube();
    // Both are default materials and look alike; the tests tell them apart by address, and that
    // alone is enough to keep their batches separate.
    std::shared_ptr<Material> red = std::make_shared<Material>(),
                              blue = std::make_shared<Material>();
};

TEST_F(RendererCpu, WithoutADeviceDestroyedMeshesAreNotKeptForIt) {
    // The returned pointer is the only owner, so each cube is destroyed at once and its id becomes
    // due for reporting.
    for (int i = 0; i < 100; ++i) (void)Mesh::Cube();  // made and dropped, as a level reload does
    world.Step(1);
    // With no device to collect the ids, the step has to discard them itself, or the list would
    // grow with every mesh dropped.
    EXPECT_TRUE(render::TakeDestroyedMeshIds().empty());
}

TEST_F(RendererCpu, SameMeshAndMaterialShareOneBatchInCreationOrder) {
    Object("A", cube, {red}, Vec3(1, 0, 0));
    Object("B", cube, {blue}, Vec3(2, 0, 0));
    Object("C", cube, {red}, Vec3(3, 0, 0));
    Object("Hidden", cube, {red}).gameObject().SetActive(false);
    Object("Off", cube, {red}).SetEnabled(false);
    // The hidden and disabled objects share red's mesh and material, so if they were gathered the
    // first batch would count more than 2.
    renderer.BuildFrame();
    const auto& f = renderer.frameData();
    ASSERT_EQ(f.opaque.size(), 2u);
    EXPECT_EQ(f.opaque[0].material, red.get());
    ASSERT_EQ(f.opaque[0].count, 2u);
    // A batch owns a run of the shared matrix list beginning at firstMatrix. Column 3 holds the
    // translation, so x 1 and 3 are objects A and C, joined although B was created between them.
    EXPECT_EQ(f.matrices[f.opaque[0].firstMatrix][3].x, 1.0f);
    EXPECT_EQ(f.matrices[f.opaque[0].firstMatrix + 1][3].x, 3.0f);
    EXPECT_EQ(f.opaque[1].material, blue.get());
    EXPECT_EQ(f.opaque[1].count, 1u);
}

TEST_F(RendererCpu, ObjectsOutsideTheViewAreCulledButNearOnesStillCastShadows) {
    GameObject& sun = world.Create("Sun");
    sun.transform().SetRotation(math::Euler(50, 0, 0));
    sun.AddComponent<Light>();
    Object("InView", cube, {red}, Vec3(0, 0, 10));
    Object("Behind", cube, {red}, Vec3(0, 0, -20));
    // This one alone uses blue, so keeping it by mistake would show up as a second batch.
    Object("BehindNoShadow", cube, {blue}, Vec3(0, 0, -20)).castShadows = false;
    Object("FarBehind", cube, {red}, Vec3(0, 0, -5000));
    // Near the camera, but its shadow falls far below the shadow map's square.
    Object("BesideTheMap", cube, {red}, Vec3(0, 0, -150));
    // The cube spans x 6.3 to 7.3, so its centre is outside but its near side is inside. A test of
    // the centre alone would lose it.
    Object("Edge", cube, {red}, Vec3(6.8f, 0, 10));  // pokes into the view (half width 6.5)
    renderer.BuildFrame();
    const auto& f = renderer.frameData();
    // One batch: the two in the view drawn by both passes, then the caster behind for the
    // shadow map alone.
    ASSERT_EQ(f.opaque.size(), 1u);
    EXPECT_TRUE(f.opaque[0].visible);
    EXPECT_EQ(f.opaque[0].count, 3u);
    // Instances in the view come first in the run, so the main pass can draw the first 2 while the
    // shadow pass draws all 3. Mixing the order would put the hidden caster on screen.
    EXPECT_EQ(f.opaque[0].shown, 2u);
    EXPECT_EQ(f.matrices[f.opaque[0].firstMatrix][3].z, 10.0f);
    EXPECT_EQ(f.matrices[f.opaque[0].firstMatrix + 1][3].x, 6.8f);
    EXPECT_EQ(f.matrices[f.opaque[0].firstMatrix + 2][3].z, -20.0f);
    // Without the sun's shadows nothing outside the view is kept.
    sun.GetComponent<Light>()->shadows = false;
    // The frame data is rebuilt from scratch, so the caster behind the camera is gone and both
    // counts agree.
    renderer.BuildFrame();
    ASSERT_EQ(renderer.frameData().opaque.size(), 1u);
    EXPECT_EQ(renderer.frameData().opaque[0].count, 2u);
    EXPECT_EQ(renderer.frameData().opaque[0].shown, 2u);
}

// Casters outside the view alone make a batch the main pass skips.
TEST_F(RendererCpu, ABatchOfCastersOutsideTheViewIsForTheShadowMapOnly) {
    GameObject& sun = world.Create("Sun");
    sun.transform().SetRotation(math::Euler(50, 0, 0));
    sun.AddComponent<Light>();
    Object("Behind", cube, {blue}, Vec3(0, 0, -20));
    renderer.BuildFrame();
    const auto& f = renderer.frameData();
    ASSERT_EQ(f.opaque.size(), 1u);
    // The batch exists for its one caster, but with shown at 0 the main pass has nothing to draw
    // from it.
    EXPECT_FALSE(f.opaque[0].visible);
    EXPECT_EQ(f.opaque[0].count, 1u);
    EXPECT_EQ(f.opaque[0].shown, 0u);
}

TEST_F(RendererCpu, SubMeshesTakeTheirSlotAndMissingSlotsAreNotDrawn) {
    auto twoParts = std::make_shared<Mesh>();
    twoParts->AppendSubMesh(*cube);
    twoParts->AppendSubMesh(*cube);
    Object("Both", twoParts, {red, blue});
    // The mesh has two parts and this object one material, so its second part is left out and does
    // not fall back to red.
    Object("One", twoParts, {red});
    renderer.BuildFrame();
    const auto& f = renderer.frameData();
    ASSERT_EQ(f.opaque.size(), 2u);
    EXPECT_EQ(f.opaque[0].subMesh, 0);
    EXPECT_EQ(f.opaque[0].count, 2u);  // both objects' part 0 in red
    EXPECT_EQ(f.opaque[1].subMesh, 1);
    EXPECT_EQ(f.opaque[1].material, blue.get());
    EXPECT_EQ(f.opaque[1].count, 1u);
}

TEST_F(RendererCpu, TransparentSurfacesAreSortedBackToFrontAndCastNoShadow) {
    auto glass = std::make_shared<Material>();
    glass->transparent = true;
    // Created neither from near to far nor the reverse, so creation order can't pass for a sorted
    // result.
    Object("Near", cube, {glass}, Vec3(0, 0, 2));
    Object("Far", cube, {glass}, Vec3(0, 0, 9));
    Object("Middle", cube, {glass}, Vec3(0, 0, 5));
    renderer.BuildFrame();
    const auto& f = renderer.frameData();
    // All three share mesh and material and would be one batch if opaque. Here each stays
    // separate, because blending depends on drawing them in depth order.
    ASSERT_EQ(f.transparent.size(), 3u);
    EXPECT_TRUE(f.opaque.empty());
    // Starts above any distance in the scene, so the first comparison holds and each later one
    // demands a strictly nearer surface.
    float last = 1e9f;
    for (const auto& b : f.transparent) {
        EXPECT_LT(b.sortDistance, last);
        last = b.sortDistance;
        EXPECT_FALSE(b.castShadows);
    }
    EXPECT_EQ(f.matrices[f.transparent.front().firstMatrix][3].z, 9.0f);
}

TEST_F(RendererCpu, InstancedDrawsAreOneBatchEachAndClearedAfterTheFrame) {
    std::vector<Mat4> m(10000, Mat4(1.0f));
    // The final argument turns shadow casting off for the whole draw, as the batch shows below.
    DrawMeshInstanced(*cube, 0, *red, m.data(), m.size(), false);
    DrawMeshInstanced(*cube, 5, *red, m.data(), m.size());  // no such part: ignored
    renderer.BuildFrame();
    ASSERT_EQ(renderer.frameData().opaque.size(), 1u);
    EXPECT_EQ(renderer.frameData().opaque[0].count, 10000u);
    EXPECT_FALSE(renderer.frameData().opaque[0].castShadows);
    // Stepping ends the frame and drops the queued draws, so callers must queue them again for
    // each frame.
    world.Step();
    renderer.BuildFrame();
    EXPECT_TRUE(renderer.frameData().opaque.empty());
}

TEST_F(RendererCpu, ARedrawShowsTheLastFramesInstancedDrawsAndRunsTheOverlaysAgain) {
    // Without a device a step normally skips gathering, as the last test here shows; this flag
    // makes it fill the frame data anyway.
    renderer.gatherWithoutDevice = true;
    std::vector<Mat4> m(30, Mat4(1.0f));
    int passes = 0;
    AddOverlayPass([&] { ++passes; });
    DrawMeshInstanced(*cube, 0, *red, m.data(), m.size());
    world.Step();
    ASSERT_EQ(renderer.frameData().opaque.size(), 1u);
    // A paused game draws again without queueing anything: the same draws, the overlays anew.
    for (int i = 0; i < 2; ++i) {
        renderer.Redraw();
        ASSERT_EQ(renderer.frameData().opaque.size(), 1u);
        EXPECT_EQ(renderer.frameData().opaque[0].count, 30u);
    }
    // One run from the step and one from each of the two redraws.
    EXPECT_EQ(passes, 3);
    // The next real frame holds only what it queues itself.
    world.Step();
    EXPECT_TRUE(renderer.frameData().opaque.empty());
    // The redraw repeats the most recent frame, which queued nothing, so the 30 instances from
    // earlier must not come back.
    renderer.Redraw();
    EXPECT_TRUE(renderer.frameData().opaque.empty());
}

TEST_F(RendererCpu, OverlayPassesRunEachFrameInOrderAndSurviveAFaultyOne) {
    std::vector<int> calls;
    AddOverlayPass([&] { calls.push_back(1); });
    // The exception has to be caught around each pass, not around the whole list, or the third
    // would never be called.
    AddOverlayPass([] { throw std::runtime_error("broken pass"); });
    OverlayPassId third = AddOverlayPass([&] { calls.push_back(3); });
    world.Step();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    // Counted before the second step, since the broken pass stays registered and is called again
    // there.
    EXPECT_EQ(world.LogCount("broken pass"), 1);
    RemoveOverlayPass(third);
    world.Step();
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 1}));
}

TEST_F(RendererCpu, Submit2DMergesRunsOfOneTextureAndTheQueueEmptiesEachFrame) {
    Vertex2D v[3] = {
        {{0, 0}, {0, 0}, Color(1)}, {{1, 0}, {1, 0}, Color(1)}, {{0, 1}, {0, 1}, Color(1)}};
    uint32_t idx[3] = {0, 1, 2};
    size_t seenBatches = 0, seenIndices = 0;
    uint32_t secondBase = 0;
    AddOverlayPass([&] {
        // The two white submissions are neighbours with the same texture and merge. The third has
        // another id, which starts a new batch, so three calls give 2 batches and 9 indices.
        Submit2D(v, 3, idx, 3, kWhiteTexture);
        Submit2D(v, 3, idx, 3, kWhiteTexture);
        Submit2D(v, 3, idx, 3, 5);
    });
    // A later pass sees what the first submitted this frame.
    AddOverlayPass([&] {
        seenBatches = renderer.frameData().batches2D.size();
        seenIndices = renderer.frameData().indices2D.size();
        // Entry 3 is the first index of the second submission. It was passed as 0 and becomes 3,
        // because three vertices were already in the list.
        secondBase = renderer.frameData().indices2D[3];
    });
    world.Step();
    EXPECT_EQ(seenBatches, 2u);
    EXPECT_EQ(seenIndices, 9u);
    EXPECT_EQ(secondBase, 3u);  // indices are rebased onto the shared vertex list
    // The queue is already empty when the step returns, which is why the counts are taken from
    // inside a pass.
    EXPECT_TRUE(renderer.frameData().batches2D.empty());
    world.Step();
    EXPECT_EQ(seenIndices, 9u);  // not 18: last frame's triangles are gone
}

// Counts its debug calls and draws one line and one sphere in each, so both the calls and the
// shapes they leave can be checked.
class Marker : public Component {
  public:
    int calls = 0;
    void OnDebugDraw(DebugDraw& d) override {
        ++calls;
        d.Line(Vec3(0), Vec3(0, 0, 50), Color(1, 0, 0, 1));
        d.SolidSphere(Vec3(1), 0.23f, Color(1, 0, 0, 1));
    }
};

TEST_F(RendererCpu, DebugHooksRunOnlyWhileTheOverlayIsOn) {
    Marker* m = world.Create("Marker").AddComponent<Marker>();
    world.Step();
    EXPECT_EQ(m->calls, 0);
    SetDebugOverlay(true);
    world.Step(2);
    EXPECT_EQ(m->calls, 2);
    // A line is stored as two vertices. Two frames were drawn but only one line is held, so the
    // list starts afresh each frame.
    ASSERT_EQ(renderer.frameData().lines.size(), 2u);
    EXPECT_EQ(renderer.frameData().lines[1].position, Vec3(0, 0, 50));
    ASSERT_EQ(renderer.frameData().spheres.size(), 1u);
    EXPECT_FLOAT_EQ(renderer.frameData().spheres[0].radius, 0.23f);
    m->SetEnabled(false);
    world.Step();
    // With the overlay still on, a disabled component gets no call, so the count stays at 2.
    EXPECT_EQ(m->calls, 2);
}

TEST_F(RendererCpu, TexturesAreCreatedUpdatedClippedAndFreed) {
    EXPECT_EQ(renderer.textures().Resolve(kWhiteTexture).rgba,
              (std::vector<uint8_t>{255, 255, 255, 255}));
    std::vector<uint8_t> px(2 * 2 * 4, 10);
    // All 16 bytes start at 10, so each one the update touches can be told from the rest.
    TextureId id = CreateTexture(2, 2, px.data(), true);
    EXPECT_NE(id, kWhiteTexture);
    int w = 0, h = 0;
    TextureSize(id, w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    const uint64_t v0 = renderer.textures().Resolve(id).version;
    uint8_t block[4 * 4];
    std::fill(block, block + 16, 200);
    // The 2 by 2 block placed at (1, 1) would cover columns and rows 1 to 2, but the texture ends
    // at 1. Without clipping the write would run past the pixel array.
    UpdateTexture(id, 1, 1, 2, 2, block);  // only the top-right pixel is inside
    const auto& t = renderer.textures().Resolve(id);
    // The version rises with the contents, so a holder of an older copy can tell that it is out of
    // date.
    EXPECT_GT(t.version, v0);
    // Pixel (1, 1) starts at byte (1 * 2 + 1) * 4 = 12. The two checks below it read pixels (0, 0)
    // and (0, 1), which must keep their old value.
    EXPECT_EQ(t.rgba[(1 * 2 + 1) * 4], 200);
    EXPECT_EQ(t.rgba[0], 10);
    EXPECT_EQ(t.rgba[(1 * 2 + 0) * 4], 10);
    DestroyTexture(id);
    // An id kept after the texture is freed resolves to plain white, while its size reads as 0.
    EXPECT_EQ(renderer.textures().ResolveId(id), kWhiteTexture);
    TextureSize(id, w, h);
    EXPECT_EQ(w, 0);
}

TEST_F(RendererCpu, ParticlesAreGatheredInWorldSpaceFarthestSystemFirst) {
    // The parameter hides the fixture's member of the same name, so the world is reached through
    // this.
    auto make = [&](const char* name, Vec3 pos, bool world) {
        GameObject& go = this->world.Create(name);
        go.transform().SetPosition(pos);
        auto* ps = go.AddComponent<ParticleSystem>();
        ps->playOnCreate = false;
        ps->shape = static_cast<int>(EmitterShape::Sphere);
        // With zero radius and zero speed the particles sit exactly at the emitter, which allows
        // the exact position checks below.
        ps->shapeRadius = 0.0f;
        ps->startSpeedMin = ps->startSpeedMax = 0.0f;
        ps->simulateInWorldSpace = world;
        // Emits by hand before the emitters are moved; automatic play is off, so there are exactly
        // 3 particles in each system.
        ps->Emit(3);
        return ps;
    };
    ParticleSystem* near = make("Near", Vec3(0, 0, 2), true);
    ParticleSystem* far = make("Far", Vec3(0, 0, 8), false);
    // Moving the emitters: world-space particles stay behind, local ones come along.
    near->transform().SetPosition(Vec3(5, 0, 2));
    far->transform().SetPosition(Vec3(-5, 0, 8));
    renderer.BuildFrame();
    const auto& f = renderer.frameData();
    ASSERT_EQ(f.particleBatches.size(), 2u);
    ASSERT_EQ(f.particles.size(), 6u);
    // The camera is at z -10, so the system at z 8 is farther than the one at z 2 and comes first,
    // although it was created second.
    const auto& first = f.particleBatches[0];
    EXPECT_EQ(first.count, 3u);
    // Local particles are turned into world positions while gathering, so they follow the emitter
    // to x -5. The world-space ones keep x 0 although theirs moved to x 5.
    EXPECT_EQ(Vec3(f.particles[first.first].positionSize), Vec3(-5, 0, 8));  // far, local
    const auto& second = f.particleBatches[1];
    EXPECT_EQ(Vec3(f.particles[second.first].positionSize), Vec3(0, 0, 2));  // near, world
    EXPECT_FLOAT_EQ(f.particles[second.first].positionSize.w, 1.0f);         // size
}

TEST_F(RendererCpu, HeadlessRenderDoesNotGatherTheScene) {
    Object("A", cube, {red});
    // A plain step, with the flag for gathering left alone, must report no work even though a
    // visible object exists. Tests that need the scene's batches therefore call BuildFrame
    // themselves.
    world.Step();
    EXPECT_EQ(LastFrameStats().drawCalls, 0);
    EXPECT_EQ(LastFrameStats().batches, 0);
}

}  // namespace
}  // namespace eng::render
