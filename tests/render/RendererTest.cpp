// The renderer's CPU side, headless: batching, ordering, queues, overlay passes, debug hooks,
// textures.
#include <gtest/gtest.h>

#include <cmath>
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
#include "support/AllocCounter.h"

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

// Colours travel with each instance: materials that differ only there share a draw call.
TEST_F(RendererCpu, SameMeshAndShadingShareOneBatchInCreationOrderWithTheirOwnColours) {
    red->color = Color(1, 0, 0, 1);
    red->smoothness = 0.8f;
    blue->color = Color(0, 0, 1, 1);
    blue->emissionColor = Color(0, 0, 1, 1);
    auto flat = std::make_shared<Material>();
    flat->unlit = true;
    auto striped = std::make_shared<Material>();
    striped->mainTextureScale = Vec2(4, 1);
    Object("A", cube, {red}, Vec3(1, 0, 0));
    Object("B", cube, {blue}, Vec3(2, 0, 0));
    Object("C", cube, {red}, Vec3(3, 0, 0));
    Object("Flat", cube, {flat}, Vec3(0, 1, 0));
    Object("Striped", cube, {striped}, Vec3(0, -1, 0));
    Object("Hidden", cube, {red}).gameObject().SetActive(false);
    Object("Off", cube, {red}).SetEnabled(false);
    renderer.BuildFrame();
    const auto& f = renderer.frameData();
    ASSERT_EQ(f.opaque.size(), 3u);  // the unlit and the scaled texture need calls of their own
    const auto& lit = f.opaque[0];
    EXPECT_EQ(lit.material, red.get());
    ASSERT_EQ(lit.count, 3u);
    EXPECT_EQ(lit.style, detail::kStylePerInstance);
    ASSERT_GE(f.styles.size(), lit.firstMatrix + lit.count);
    const float xs[] = {1, 2, 3};
    const Vec3 colours[] = {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.matrices[lit.firstMatrix + i][3].x, xs[i]);
        EXPECT_EQ(Vec3(f.styles[lit.firstMatrix + i].color), colours[i]);
    }
    EXPECT_FLOAT_EQ(f.styles[lit.firstMatrix].surface.w, 0.8f);             // smoothness
    EXPECT_EQ(Vec3(f.styles[lit.firstMatrix + 1].surface), Vec3(0, 0, 1));  // emission
    EXPECT_EQ(f.opaque[1].material, flat.get());
    EXPECT_EQ(f.opaque[2].material, striped.get());
    // Colours are linear, as the shader takes them: mid grey is darker than half.
    red->color = Color(0.5f, 0.5f, 0.5f, 1);
    renderer.BuildFrame();
    EXPECT_NEAR(f.styles[f.opaque[0].firstMatrix].color.r, 0.2176f, 1e-4f);
}

TEST_F(RendererCpu, ObjectsOutsideTheViewAreCulledButNearOnesStillCastShadows) {
    GameObject& sun = world.Create("Sun");
    sun.transform().SetRotation(math::Euler(50, 0, 0));
    sun.AddComponent<Light>();
    Object("InView", cube, {red}, Vec3(0, 0, 10));
    Object("Behind", cube, {red}, Vec3(0, 0, -20));
    Object("BehindNoShadow", cube, {blue}, Vec3(0, 0, -20)).castShadows = false;
    Object("FarBehind", cube, {red}, Vec3(0, 0, -5000));
    // Near the camera, but its shadow falls far below the shadow map's square.
    Object("BesideTheMap", cube, {red}, Vec3(0, 0, -150));
    Object("Edge", cube, {red}, Vec3(6.8f, 0, 10));  // pokes into the view (half width 6.5)
    renderer.BuildFrame();
    const auto& f = renderer.frameData();
    // The main pass draws the two in the view; the shadow map those and the caster behind.
    ASSERT_EQ(f.opaque.size(), 1u);
    ASSERT_EQ(f.opaque[0].count, 2u);
    EXPECT_EQ(f.matrices[f.opaque[0].firstMatrix][3].z, 10.0f);
    EXPECT_EQ(f.matrices[f.opaque[0].firstMatrix + 1][3].x, 6.8f);
    ASSERT_EQ(f.shadow.size(), 1u);
    ASSERT_EQ(f.shadow[0].count, 3u);
    EXPECT_EQ(f.shadow[0].indexCount, cube->indices.size());
    EXPECT_EQ(f.matrices[f.shadow[0].firstMatrix][3].z, 10.0f);
    EXPECT_EQ(f.matrices[f.shadow[0].firstMatrix + 1][3].z, -20.0f);
    EXPECT_EQ(f.matrices[f.shadow[0].firstMatrix + 2][3].x, 6.8f);
    // Without the sun's shadows nothing outside the view is kept, and no shadow is drawn.
    sun.GetComponent<Light>()->shadows = false;
    renderer.BuildFrame();
    ASSERT_EQ(renderer.frameData().opaque.size(), 1u);
    EXPECT_EQ(renderer.frameData().opaque[0].count, 2u);
    EXPECT_TRUE(renderer.frameData().shadow.empty());
}

// Casters outside the view alone are drawn into the shadow map and nowhere else.
TEST_F(RendererCpu, CastersOutsideTheViewAreForTheShadowMapOnly) {
    GameObject& sun = world.Create("Sun");
    sun.transform().SetRotation(math::Euler(50, 0, 0));
    sun.AddComponent<Light>();
    Object("Behind", cube, {blue}, Vec3(0, 0, -20));
    renderer.BuildFrame();
    const auto& f = renderer.frameData();
    EXPECT_TRUE(f.opaque.empty());
    ASSERT_EQ(f.shadow.size(), 1u);
    EXPECT_EQ(f.shadow[0].count, 1u);
}

TEST_F(RendererCpu, SubMeshesTakeTheirSlotAndMissingSlotsAreNotDrawn) {
    blue->unlit = true;  // shades apart from red: the two parts cannot be drawn as one
    auto twoParts = std::make_shared<Mesh>();
    twoParts->AppendSubMesh(*cube);
    twoParts->AppendSubMesh(*cube);
    Object("Both", twoParts, {red, blue});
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

// Sub-meshes whose materials shade alike are drawn in one call, of a merged copy of the mesh
// with their colours in its vertices (shared by every renderer that looks the same); a mesh
// casts in one call per run of opaque parts.
TEST_F(RendererCpu, SubMeshesThatShadeAlikeAreDrawnAsOnePart) {
    GameObject& sun = world.Create("Sun");
    sun.transform().SetRotation(math::Euler(50, 0, 0));
    sun.AddComponent<Light>();
    red->color = Color(1, 0, 0, 1);
    blue->color = Color(0, 0, 1, 1);
    auto flat = std::make_shared<Material>();
    flat->unlit = true;
    auto glass = std::make_shared<Material>();
    glass->transparent = true;
    auto parts = std::make_shared<Mesh>();
    for (int i = 0; i < 4; ++i)
        parts->AppendSubMesh(*cube, math::TRS(Vec3(2 * i, 0, 0), Quat(1, 0, 0, 0), Vec3(1)));
    const uint32_t part = static_cast<uint32_t>(cube->indices.size());
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Material>> slots;
        std::vector<uint32_t> drawn;    // index count of each opaque batch, in order
        std::vector<uint32_t> shadows;  // index count of each shadow run
        size_t transparent;
    };
    const Case cases[] = {
        {"colours apart", {red, blue, red, blue}, {4 * part}, {4 * part}, 0},
        {"one material", {red, red, red, red}, {4 * part}, {4 * part}, 0},
        {"unlit apart", {red, flat, blue, flat}, {2 * part, 2 * part}, {4 * part}, 0},
        {"glass apart", {red, glass, blue, red}, {3 * part}, {3 * part}, 1},
        {"all shade apart", {red, flat, glass, nullptr}, {part, part}, {2 * part}, 1},
        {"fewer slots", {red}, {part}, {part}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer& r = Object(c.name, parts, c.slots, Vec3(0, 0, 10));
        renderer.BuildFrame();
        const auto& f = renderer.frameData();
        std::vector<uint32_t> drawn, shadows;
        for (const auto& b : f.opaque) drawn.push_back(b.mesh->GetSubMesh(b.subMesh).indexCount);
        for (const auto& b : f.shadow) shadows.push_back(b.indexCount);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(shadows, c.shadows);
        EXPECT_EQ(f.transparent.size(), c.transparent);
        DestroyImmediate(r.gameObject());
    }

    // The colours baked in: white instances over tinted vertices, red then blue.
    Object("A", parts, {red, blue, red, red}, Vec3(0, 0, 10));
    Object("B", parts, {red, blue, red, red}, Vec3(0, 1, 10));
    renderer.BuildFrame();
    const auto& f = renderer.frameData();
    ASSERT_EQ(f.opaque.size(), 1u);
    EXPECT_EQ(f.opaque[0].count, 2u);  // one copy for both
    const Mesh* merged = f.opaque[0].mesh;
    EXPECT_NE(merged, parts.get());
    EXPECT_EQ(f.styles[f.opaque[0].firstMatrix].color, Vec4(1.0f));
    ASSERT_EQ(merged->tints.size(), merged->vertices.size());
    const auto& tintAt = [&](int sub) {
        // The vertices of a slot's cube sit around x = twice its slot number.
        for (size_t v = 0; v < merged->vertices.size(); ++v)
            if (std::abs(merged->vertices[v].position.x - 2.0f * sub) < 0.6f)
                return merged->tints[v].color;
        return Vec4(-1.0f);
    };
    EXPECT_EQ(tintAt(0), Vec4(1, 0, 0, 1));
    EXPECT_EQ(tintAt(1), Vec4(0, 0, 1, 1));
    // A new colour is baked in anew...
    blue->color = Color(0, 1, 0, 1);
    renderer.BuildFrame();
    ASSERT_EQ(f.opaque.size(), 1u);
    merged = f.opaque[0].mesh;
    EXPECT_EQ(tintAt(1), Vec4(0, 1, 0, 1));
    // ...but colours that keep changing go with each instance instead: no more copies made.
    for (int i = 0; i < 4; ++i) {
        blue->color = Color(0, 0, 0.25f * i, 1);
        renderer.BuildFrame();
    }
    ASSERT_EQ(f.opaque.size(), 2u);  // red's part and blue's
    const Mesh* steady = f.opaque[1].mesh;
    for (float b : {0.3f, 0.6f}) {
        blue->color = Color(0, 0, b, 1);
        renderer.BuildFrame();
        ASSERT_EQ(f.opaque.size(), 2u);
        EXPECT_EQ(f.opaque[1].mesh, steady);
        EXPECT_EQ(f.opaque[1].count, 2u);
        EXPECT_NEAR(f.styles[f.opaque[1].firstMatrix].color.b, std::pow(b, 2.2f), 1e-5f);
    }
}

// Colours that change every frame (a flash, a fade) go with the instances: once the merged
// copies have settled, such frames make nothing.
TEST_F(RendererCpu, FramesOfChangingColoursAllocateNothing) {
    auto parts = std::make_shared<Mesh>();
    parts->AppendSubMesh(*cube);
    parts->AppendSubMesh(*cube, math::TRS(Vec3(0, 1, 0), Quat(1, 0, 0, 0), Vec3(0.5f)));
    Object("Single", cube, {red}, Vec3(-1, 0, 0));
    Object("Parts", parts, {red, blue}, Vec3(1, 0, 0));
    auto paint = [&](int i) {
        red->color = Color(0.1f * (i % 10), 0, 0, 1);
        blue->emissionColor = Color(0, 0, 0.1f * (i % 10), 1);
    };
    for (int i = 0; i < 8; ++i) {
        paint(i);
        renderer.BuildFrame();
    }
    mh::AllocCounter count;
    for (int i = 0; i < 10; ++i) {
        paint(i + 3);
        renderer.BuildFrame();
    }
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_NEAR(renderer.frameData().styles[renderer.frameData().opaque[0].firstMatrix].color.r,
                std::pow(0.2f, 2.2f), 1e-5f);  // the last colour, (i + 3) % 10 = 2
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
    red->color = Color(1, 0, 0, 1);
    std::vector<Mat4> m(10000, Mat4(1.0f));
    DrawMeshInstanced(*cube, 0, *red, m.data(), m.size(), false);
    DrawMeshInstanced(*cube, 5, *red, m.data(), m.size());  // no such part: ignored
    renderer.BuildFrame();
    ASSERT_EQ(renderer.frameData().opaque.size(), 1u);
    EXPECT_EQ(renderer.frameData().opaque[0].count, 10000u);
    EXPECT_FALSE(renderer.frameData().opaque[0].castShadows);
    // All its instances take one style: the material's.
    const uint32_t style = renderer.frameData().opaque[0].style;
    ASSERT_LT(style, renderer.frameData().styles.size());
    EXPECT_EQ(renderer.frameData().styles[style].color, Vec4(1, 0, 0, 1));
    EXPECT_LT(renderer.frameData().styles.size(), 100u);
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
