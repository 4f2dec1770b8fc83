// Frames drawn on the offscreen driver, checked pixel by pixel where the answer is certain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/DebugDraw.h"
#include "core/TestWorld.h"
#include "motion/ParticleSystem.h"
#include "render/Camera.h"
#include "render/Display.h"
#include "render/Draw2D.h"
#include "render/Graphics.h"
#include "render/Light.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "render/StaticBatch.h"
#include "support/AllocCounter.h"
#include "support/TempDir.h"

namespace eng::render {
namespace {

// Renders small scenes into a 64 by 96 offscreen frame and reads pixels back to check projection,
// culling, light, shadows, overlays, instancing and allocations. Each GlDrawTest case runs twice,
// once on desktop GL and once on GLES, chosen by the bool parameter. A test builds its scene with
// the fixture's helpers, steps the world to draw a frame, then calls Pixel or reads the frame
// statistics, so a change to the scene shows up only after another step. The last test covers the
// headless mode, where there is no device and nothing is drawn.
struct Rgba {
    int r, g, b;
};

class GlDrawTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        DisplayConfig cfg;
        cfg.mode = DisplayMode::Offscreen;
        cfg.width = 64;
        cfg.height = 96;
        cfg.gles = GetParam();
        ASSERT_TRUE(Install(world.engine(), cfg));
        renderer = &Renderer::Get();
        ASSERT_TRUE(renderer->hasDevice());
        // The context is the kind asked for.
        EXPECT_EQ(renderer->deviceDescription().find("OpenGL ES") != std::string::npos, GetParam())
            << renderer->deviceDescription();
    }

    // The tag lets Camera::main() find this camera, and the black background makes any pixel
    // without geometry read as zero.
    Camera& MakeCamera(Vec3 pos, Vec3 target) {
        GameObject& go = world.Create("Cam");
        go.SetTag("MainCamera");
        go.transform().SetPosition(pos);
        go.transform().LookAt(target);
        Camera* c = go.AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = Color(0, 0, 0, 1);
        return *c;
    }

    // Unlit by default, so that a drawn pixel has the material's own colour whatever the lights;
    // pass false to have it shaded. Each cube gets its own material, so changing one leaves the
    // others alone.
    MeshRenderer& MakeCube(Vec3 pos, Color color, bool unlit = true) {
        GameObject& go = world.Create("Cube");
        go.transform().SetPosition(pos);
        go.AddComponent<MeshFilter>()->sharedMesh = Mesh::Shared(PrimitiveType::Cube);
        auto m = std::make_shared<Material>();
        m->color = color;
        m->unlit = unlit;
        auto* r = go.AddComponent<MeshRenderer>();
        r->sharedMaterials = {m};
        return *r;
    }

    // Pixel at (x, y) with the origin at the bottom-left, like screen points.
    Rgba Pixel(int x, int y) {
        // Reads back the whole frame on each call, so a loop over many pixels would be slow.
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadFrame(rgba, w, h));
        // Rows are stored from the top, four bytes a pixel, so y is turned over. In a 64 by 96
        // frame, (5, 5) is row 96 - 1 - 5 = 90 and starts at byte (90 * 64 + 5) * 4 = 23060.
        size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    TestWorld world;
    Renderer* renderer = nullptr;
};

TEST_P(GlDrawTest, UnlitCubeCoversTheScreenPointItProjectsTo) {
    Camera& cam = MakeCamera(Vec3(0, 0, -5), Vec3(0, 0, 0));
    MakeCube(Vec3(1.0f, 0.5f, 0), Color(1, 0, 0, 1));
    world.Step();
    // The point lies half a unit nearer the camera than the cube's centre, on the side that faces
    // the camera.
    Vec3 s = cam.WorldToScreenPoint(Vec3(1.0f, 0.5f, -0.5f));
    Rgba on = Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_GT(on.r, 250);
    EXPECT_LT(on.g, 5);
    // Mirrored about the centre there is only background: x and y are not flipped.
    Rgba off = Pixel(64 - static_cast<int>(s.x), 96 - static_cast<int>(s.y));
    EXPECT_LT(off.r, 5);
}

TEST_P(GlDrawTest, BackFacesAreCulledAndFrontFacesDrawn) {
    MakeCamera(Vec3(0, 0, -5), Vec3(0, 0, 0));
    // A quad faces -z: seen from the camera (at -z) it shows; turned around it does not.
    GameObject& front = world.Create("Front");
    front.AddComponent<MeshFilter>()->sharedMesh = Mesh::Shared(PrimitiveType::Quad);
    auto m = std::make_shared<Material>();
    m->unlit = true;
    m->color = Color(0, 1, 0, 1);
    front.AddComponent<MeshRenderer>()->sharedMaterials = {m};
    world.Step();
    // (32, 48) is the middle of the frame, where the camera's target projects.
    EXPECT_GT(Pixel(32, 48).g, 250);
    front.transform().SetRotation(math::Euler(0, 180, 0));
    world.Step();
    EXPECT_LT(Pixel(32, 48).g, 5);
}

TEST_P(GlDrawTest, LitSurfaceIsBrighterFacingTheLightAndDarkerInShadow) {
    MakeCamera(Vec3(0, 6, -6), Vec3(0, 0, 0));
    GameObject& sun = world.Create("Sun");
    sun.transform().SetRotation(math::Euler(90, 0, 0));  // straight down
    sun.AddComponent<Light>()->shadowStrength = 1.0f;
    Settings().ambientIntensity = 0.3f;
    GameObject& floor = world.Create("Floor");
    floor.AddComponent<MeshFilter>()->sharedMesh = Mesh::Shared(PrimitiveType::Plane);
    auto white = std::make_shared<Material>();
    floor.AddComponent<MeshRenderer>()->sharedMaterials = {white};
    MeshRenderer& blocker = MakeCube(Vec3(0, 2, 0), Color(1, 1, 1, 1));
    blocker.transform().SetLocalScale(Vec3(2, 0.2f, 2));
    world.Step();
    Camera& cam = *Camera::main();
    Vec3 under = cam.WorldToScreenPoint(Vec3(0, 0, -0.8f));
    Vec3 open = cam.WorldToScreenPoint(Vec3(0, 0, -3.0f));
    Rgba shadowed = Pixel(static_cast<int>(under.x), static_cast<int>(under.y));
    Rgba lit = Pixel(static_cast<int>(open.x), static_cast<int>(open.y));
    EXPECT_GT(lit.r, shadowed.r + 60) << "lit " << lit.r << " shadowed " << shadowed.r;
    // The lightest quality draws no shadows, and has no shadow pass to pay for.
    EXPECT_GT(LastFrameStats().shadowDrawCalls, 0);
    renderer->quality.maxShadowResolution = 0;
    world.Step();
    EXPECT_NEAR(Pixel(static_cast<int>(under.x), static_cast<int>(under.y)).r, lit.r, 12);
    EXPECT_EQ(LastFrameStats().shadowDrawCalls, 0);
    renderer->quality = RenderQuality{};
    // Without shadows the same spot is lit.
    sun.GetComponent<Light>()->shadows = false;
    world.Step();
    Rgba unshadowed = Pixel(static_cast<int>(under.x), static_cast<int>(under.y));
    EXPECT_NEAR(unshadowed.r, lit.r, 12);
}

TEST_P(GlDrawTest, Submit2DDrawsInPixelsFromTheBottomLeftOverTheScene) {
    MakeCamera(Vec3(0, 0, -5), Vec3(0, 0, 0));
    // Far larger than the view at that distance, so the corner pixels tested below have solid red
    // behind them.
    MakeCube(Vec3(0, 0, 20), Color(1, 0, 0, 1)).transform().SetLocalScale(Vec3(20));
    // A half-transparent blue square over the bottom-left 10x10 pixels, every frame.
    AddOverlayPass([] {
        const Color c(0, 0, 1, 0.5f);
        Vertex2D v[4] = {
            {{0, 0}, {0, 0}, c}, {{10, 0}, {1, 0}, c}, {{10, 10}, {1, 1}, c}, {{0, 10}, {0, 1}, c}};
        uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        Submit2D(v, 4, idx, 6, kWhiteTexture);
    });
    world.Step();
    // Half blue over full red leaves 255 * 0.5 = 127.5 in both channels, hence 128 with a small
    // tolerance.
    Rgba blended = Pixel(5, 5);
    EXPECT_NEAR(blended.r, 128, 3);
    EXPECT_NEAR(blended.b, 128, 3);
    // If the overlay's y ran downwards, the square would cover this pixel near the top and turn it
    // partly blue.
    Rgba top = Pixel(5, 90);
    EXPECT_GT(top.r, 250);
    EXPECT_LT(top.b, 5);
}

TEST_P(GlDrawTest, AScaledDownSceneFillsTheScreenUnderASharpHud) {
    // Red on the left half of the view, green on the right; a blue 2D square of 11x11 pixels.
    MakeCamera(Vec3(0, 0, -5), Vec3(0, 0, 0));
    MakeCube(Vec3(-10.5f, 0, 20), Color(1, 0, 0, 1)).transform().SetLocalScale(Vec3(21, 40, 1));
    MakeCube(Vec3(10.5f, 0, 20), Color(0, 1, 0, 1)).transform().SetLocalScale(Vec3(21, 40, 1));
    AddOverlayPass([] {
        const Color c(0, 0, 1, 1);
        Vertex2D v[4] = {
            {{0, 0}, {0, 0}, c}, {{11, 0}, {1, 0}, c}, {{11, 11}, {1, 1}, c}, {{0, 11}, {0, 1}, c}};
        uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        Submit2D(v, 4, idx, 6, kWhiteTexture);
    });
    renderer->quality = RenderQuality{0.25f, 1, 512};
    world.Step();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadFrame(rgba, w, h));
    EXPECT_EQ(w, 64);  // the frame is the screen's size, whatever the scene's
    EXPECT_EQ(h, 96);
    // The scene (drawn at 16x24) is stretched over the whole screen.
    EXPECT_GT(Pixel(4, 80).r, 250);
    EXPECT_GT(Pixel(60, 80).g, 250);
    // The HUD is drawn at full size: its edge falls on its own pixel, not on the scene's
    // 4-pixel grid, and it is not blurred by the stretch.
    EXPECT_GT(Pixel(10, 10).b, 250);
    EXPECT_LT(Pixel(11, 5).b, 5);
    EXPECT_LT(Pixel(5, 11).b, 5);
    // Back to full size and multisampling: the same picture where it is certain.
    renderer->quality = RenderQuality{};
    world.Step();
    EXPECT_GT(Pixel(4, 80).r, 250);
    EXPECT_GT(Pixel(10, 10).b, 250);
}

TEST_P(GlDrawTest, InstancedDrawIsOneCallPerMaterialAndPass) {
    MakeCamera(Vec3(0, 10, -10), Vec3(0, 0, 0));
    world.Create("Sun").AddComponent<Light>();
    auto mesh = Mesh::Cube();
    auto a = std::make_shared<Material>();
    std::vector<Mat4> m;
    // Integer division lays the 1000 instances out as 40 columns, x from -20 to 19, by 25 rows, z
    // from 0 to 24.
    for (int i = 0; i < 1000; ++i)
        m.push_back(math::TRS(Vec3(i % 40 - 20, 0, i / 40), Quat(1, 0, 0, 0), Vec3(0.3f)));
    // A frame without the instances gives the counts to compare with, so the test does not depend
    // on how many calls the rest of the scene costs.
    world.Step();
    const int baseline = LastFrameStats().drawCalls;
    const int baselineShadow = LastFrameStats().shadowDrawCalls;
    DrawMeshInstanced(*mesh, 0, *a, m.data(), m.size());
    world.engine().Frame(1.0f / 60);
    EXPECT_EQ(LastFrameStats().drawCalls, baseline + 1);
    EXPECT_EQ(LastFrameStats().shadowDrawCalls, baselineShadow + 1);
    // The instances are drawn in both the main and the shadow pass but counted once.
    EXPECT_EQ(LastFrameStats().instances, 1000);
}

TEST_P(GlDrawTest, ScreenshotWritesAPng) {
    MakeCamera(Vec3(0, 0, -5), Vec3(0, 0, 0));
    world.Step();
    mh::TempDir dir("mh_screenshot");
    const std::string path = dir / "shot.png";
    EXPECT_TRUE(SaveScreenshot(path));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {0};
    EXPECT_EQ(fread(sig, 1, 8, f), 8u);
    fclose(f);
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_EQ(sig[3], 'G');
}

// Draws a field of instances every frame, as prop drawers do.
class Field : public Component {
  public:
    std::shared_ptr<Mesh> mesh = Mesh::Cube();
    Material material;
    // Built once with the component, so the submit in LateUpdate only passes a pointer and a count
    // and adds no allocation of its own.
    std::vector<Mat4> matrices = std::vector<Mat4>(500, Mat4(1.0f));
    void LateUpdate(float) override {
        DrawMeshInstanced(*mesh, 0, material, matrices.data(), matrices.size());
    }
};

TEST_P(GlDrawTest, ASteadySceneDrawsWithoutAllocating) {
    MakeCamera(Vec3(0, 3, -8), Vec3(0, 0, 0));
    world.Create("Sun").AddComponent<Light>();
    MakeCube(Vec3(-1, 0, 0), Color(1, 0, 0, 1), false);
    MakeCube(Vec3(1, 0, 0), Color(0, 1, 0, 1), false);
    MeshRenderer& glass = MakeCube(Vec3(0, 1, 0), Color(1, 1, 1, 0.5f), false);
    glass.sharedMaterials[0]->transparent = true;
    world.Create("Field").AddComponent<Field>();
    AddOverlayPass([] {
        Vertex2D v[3] = {
            {{0, 0}, {0, 0}, Color(1)}, {{9, 0}, {1, 0}, Color(1)}, {{0, 9}, {0, 1}, Color(1)}};
        Vertex3D w[3] = {{{0, 0, 0}, {0, 0}, Color(1)},
                         {{1, 0, 0}, {1, 0}, Color(1)},
                         {{0, 1, 0}, {0, 1}, Color(1)}};
        uint32_t idx[3] = {0, 1, 2};
        Submit2D(v, 3, idx, 3, kWhiteTexture);
        Submit3D(w, 3, idx, 3, kWhiteTexture, true);
    });
    // Warm-up frames let first-use allocations happen before the counter is created; only the five
    // frames after it must be free of them.
    world.Step(3);
    mh::AllocCounter count;
    world.Step(5);
    EXPECT_EQ(count.allocations(), 0u);
    // Guards against passing by drawing nothing: three cubes, one instanced batch, one 2D and one
    // 3D submit make six.
    EXPECT_GE(LastFrameStats().drawCalls, 6);
}

// A debug drawer: a line and a solid sphere while the overlay is on.
class Marks : public Component {
  public:
    void OnDebugDraw(DebugDraw& d) override {
        d.Line(Vec3(0), Vec3(0, 2, 0), Color(1, 0, 0, 1));
        d.SolidSphere(Vec3(1, 1, 0), 0.2f, Color(0, 1, 0, 1));
        d.SolidSphere(Vec3(-1, 1, 0), 0.2f, Color(0, 0, 1, 1));
    }
};

// Offers its instances to the static batch it stands in, as prop drawers do.
class Offering : public Component {
  public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<Mat4> matrices;
    bool batched = false;
    void Update(float) override {
        StaticBatch* batch = gameObject().GetComponentInParent<StaticBatch>();
        batched =
            batch && batch->Offer(*this, mesh, materials, matrices.data(), matrices.size(), true);
        if (!batched)
            for (size_t i = 0; i < materials.size(); ++i)
                DrawMeshInstanced(*mesh, static_cast<int>(i), *materials[i], matrices.data(),
                                  matrices.size());
    }
};

// Headless runs that gather their frames report the calls a device would make: the counts the
// draw-call budget of the shipped levels is held to.
TEST_P(GlDrawTest, CountedCallsAreTheCallsTheDeviceMakes) {
    MakeCamera(Vec3(0, 4, -9), Vec3(0, 0, 0));
    GameObject& sun = world.Create("Sun");
    sun.transform().SetRotation(math::Euler(50, 20, 0));
    sun.AddComponent<Light>();
    for (int i = 0; i < 4; ++i) MakeCube(Vec3(i - 2, 0, 0), Color(0.2f * i, 0.5f, 0.1f, 1), false);
    MakeCube(Vec3(0, 1, 0), Color(1, 1, 1, 0.5f), false).sharedMaterials[0]->transparent = true;
    MakeCube(Vec3(0, 0, -40), Color(1, 0, 0, 1), false);  // behind the camera, casting
    // Parts of one mesh in alike and in unlike materials.
    auto parts = std::make_shared<Mesh>();
    for (int i = 0; i < 3; ++i)
        parts->AppendSubMesh(*Mesh::Cube(), math::TRS(Vec3(0, i, 3), Quat(1, 0, 0, 0), Vec3(0.5f)));
    auto unlit = std::make_shared<Material>();
    unlit->unlit = true;
    MeshRenderer& multi = MakeCube(Vec3(0), Color(1), false);
    multi.GetComponent<MeshFilter>()->sharedMesh = parts;
    multi.sharedMaterials = {multi.sharedMaterials[0], std::make_shared<Material>(), unlit};
    // Still scenery, renderers and offered instances.
    GameObject& still = world.Create("Still");
    still.AddComponent<StaticBatch>();
    for (int i = 0; i < 3; ++i)
        MakeCube(Vec3(i * 2 - 2, -1, 4), Color(0, 0, 0.3f * i, 1), false)
            .transform()
            .SetParent(&still.transform());
    auto* offer = world.Create("Props", &still.transform()).AddComponent<Offering>();
    offer->mesh = parts;
    offer->materials = {std::make_shared<Material>(), std::make_shared<Material>()};
    for (int i = 0; i < 20; ++i)
        offer->matrices.push_back(math::TRS(Vec3(i - 10, -2, 6), Quat(1, 0, 0, 0), Vec3(0.3f)));
    // Two particle systems, world texts and the HUD's triangles, debug lines and spheres.
    for (float x : {-2.0f, 2.0f}) {
        GameObject& go = world.Create("Sparks");
        go.transform().SetPosition(Vec3(x, 2, 0));
        auto* ps = go.AddComponent<ParticleSystem>();
        ps->playOnCreate = false;
        ps->startSpeedMin = ps->startSpeedMax = 0.0f;
        ps->startLifetimeMin = ps->startLifetimeMax = 100.0f;
        ps->Emit(10);
    }
    AddOverlayPass([] {
        Vertex2D v[3] = {
            {{0, 0}, {0, 0}, Color(1)}, {{9, 0}, {1, 0}, Color(1)}, {{0, 9}, {0, 1}, Color(1)}};
        Vertex3D w[3] = {{{0, 0, 0}, {0, 0}, Color(1)},
                         {{1, 0, 0}, {1, 0}, Color(1)},
                         {{0, 1, 0}, {0, 1}, Color(1)}};
        uint32_t idx[3] = {0, 1, 2};
        Submit2D(v, 3, idx, 3, kWhiteTexture);
        Submit2D(v, 3, idx, 3, 7);  // another texture: a call of its own
        Submit3D(w, 3, idx, 3, kWhiteTexture, true);
    });
    world.Create("Marks").AddComponent<Marks>();
    SetDebugOverlay(true);

    std::vector<std::pair<int, int>> drawn, counted;
    for (int i = 0; i < 3; ++i) {
        world.Step();
        drawn.emplace_back(LastFrameStats().drawCalls, LastFrameStats().shadowDrawCalls);
    }
    EXPECT_TRUE(offer->batched);
    DisplayConfig headless;
    headless.mode = DisplayMode::Headless;
    headless.width = 64;
    headless.height = 96;
    ASSERT_TRUE(renderer->Open(headless));
    renderer->gatherWithoutDevice = true;
    for (int i = 0; i < 3; ++i) {
        world.Step();
        counted.emplace_back(LastFrameStats().drawCalls, LastFrameStats().shadowDrawCalls);
    }
    EXPECT_EQ(counted, drawn);
    EXPECT_GE(drawn.back().first, 12);
    EXPECT_GE(drawn.back().second, 4);
    SetDebugOverlay(false);
}

// Merged into a static batch, still objects look as they did on their own: their colours in
// the vertices, their shadows in the map.
TEST_P(GlDrawTest, AStaticBatchLooksLikeItsObjectsDrawnOnTheirOwn) {
    MakeCamera(Vec3(0, 5, -7), Vec3(0, 0, 0));
    // The sun mirrors the view in the cubes' tops, so their highlights show.
    GameObject& sun = world.Create("Sun");
    sun.transform().SetRotation(math::Euler(35, 180, 0));
    sun.AddComponent<Light>()->shadowStrength = 1.0f;
    GameObject& still = world.Create("Still");
    GameObject& floor = world.Create("Floor", &still.transform());
    floor.AddComponent<MeshFilter>()->sharedMesh = Mesh::Shared(PrimitiveType::Plane);
    floor.AddComponent<MeshRenderer>()->sharedMaterials = {std::make_shared<Material>()};
    const Color colours[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0.2f, 0.3f, 1, 1)};
    for (int i = 0; i < 3; ++i) {
        MeshRenderer& c = MakeCube(Vec3(i * 1.5f - 1.5f, 0.6f, 0), colours[i], false);
        c.transform().SetParent(&still.transform());
        c.transform().SetLocalScale(Vec3(1, 1.2f, 0.8f));
        c.transform().SetRotation(math::Euler(0, 25.0f * i, 0));
        c.sharedMaterials[0]->emissionColor = Color(0.1f * i, 0, 0, 1);
        c.sharedMaterials[0]->smoothness = 0.45f * i;
    }
    world.Step();
    const int alone = LastFrameStats().drawCalls;
    std::vector<uint8_t> before, after;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadFrame(before, w, h));
    auto* batch = still.AddComponent<StaticBatch>();
    world.Step();
    ASSERT_TRUE(renderer->ReadFrame(after, w, h));
    EXPECT_EQ(batch->renderers(), 4u);
    EXPECT_EQ(LastFrameStats().drawCalls, alone - 1);  // floor and cubes: one call, not two
    int off = 0, worst = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const int d = std::abs(int(before[i]) - int(after[i]));
        off += d > 2;
        worst = std::max(worst, d);
    }
    EXPECT_LE(off, 8) << "worst channel difference " << worst;
}

INSTANTIATE_TEST_SUITE_P(Contexts, GlDrawTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES" : "GL"; });

TEST(HeadlessDisplay, DrawsNothingAndKeepsTheConfiguredScreen) {
    TestWorld world;
    DisplayConfig cfg;
    cfg.mode = DisplayMode::Headless;
    ASSERT_TRUE(Install(world.engine(), cfg));
    EXPECT_FALSE(Renderer::Get().hasDevice());
    EXPECT_EQ(Screen().width, 1080);
    EXPECT_EQ(Screen().height, 1920);
    world.Step();
    mh::TempDir dir("mh_screenshot");
    EXPECT_FALSE(SaveScreenshot(dir / "none.png"));
    EXPECT_EQ(LastFrameStats().drawCalls, 0);
}

}  // namespace
}  // namespace eng::render
