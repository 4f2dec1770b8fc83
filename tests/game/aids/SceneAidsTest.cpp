// The small scene aids: debug drawing in the overlay, the rotation log, the test mover, the
// position reset, the one-shot render settings, the cursor lock and the seeker's spin.
#include <gtest/gtest.h>

#include "aids/AidsTypes.h"
#include "aids/CursorLockHide.h"
#include "aids/DebugDrawLine.h"
#include "aids/DebugDrawSphere.h"
#include "aids/DebugDrawWireSphere.h"
#include "aids/DebugRotation.h"
#include "aids/FixMobileDepth.h"
#include "aids/ResetPosition.h"
#include "aids/RotateSeeker.h"
#include "aids/ShadowDistance.h"
#include "aids/TransformTest.h"
#include "content/Content.h"
#include "content/Json.h"
#include "content/ObjectReader.h"
#include "content/ReadContext.h"
#include "core/Log.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "platform/Input.h"
#include "render/Camera.h"
#include "render/Graphics.h"
#include "render/Renderer.h"
#include "render/RenderTypes.h"
#include "support/SourcePath.h"

using namespace eng;

namespace {

// Compares by straight-line distance, not per component, and strictly: a gap equal to eps fails,
// and so does a NaN coordinate, since no comparison with NaN is true.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_LT(glm::distance(a, b), eps) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                        << b.x << ", " << b.y << ", " << b.z << ")";
}

/// Records what a component draws in the overlay.
struct RecordingDraw : DebugDraw {
    // kind tells which fields carry data: a line fills a and b as its ends and leaves radius at 0,
    // while both sphere kinds put the centre in a, set radius and leave b unused.
    struct Call {
        char kind;  // 'L'ine, 'W'ire sphere, 'S'olid sphere
        Vec3 a, b;
        float radius;
        Color color;
    };
    std::vector<Call> calls;
    void Line(const Vec3& from, const Vec3& to, const Color& c) override {
        calls.push_back({'L', from, to, 0, c});
    }
    void WireSphere(const Vec3& centre, float r, const Color& c) override {
        calls.push_back({'W', centre, {}, r, c});
    }
    void SolidSphere(const Vec3& centre, float r, const Color& c) override {
        calls.push_back({'S', centre, {}, r, c});
    }
};

const Color kRed(1, 0, 0, 1);

}  // namespace

TEST(SceneAids, DebugDrawersDrawRedAtTheObjectOnlyInTheOverlay) {
    TestWorld w;
    GameObject& go = w.Create("Marker");
    go.transform().SetPositionAndRotation({1, 2, 3}, math::Euler(0, 90, 0));  // forward = +x
    auto* line = go.AddComponent<DebugDrawLine>();
    auto* solid = go.AddComponent<DebugDrawSphere>();
    auto* wire = go.AddComponent<DebugDrawWireSphere>();
    wire->radius = 2.5f;

    RecordingDraw rec;
    // The hooks are called by hand, with no frame stepped, so the recorder gets the calls in
    // exactly this order and the indices 0, 1 and 2 below mean line, solid and wire.
    line->OnDebugDraw(rec);
    solid->OnDebugDraw(rec);
    wire->OnDebugDraw(rec);
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0].kind, 'L');
    ExpectNear(rec.calls[0].a, {1, 2, 3});
    // The line runs 50 units along the object's forward. The 90 degree yaw turns forward to +x, so
    // only x changes: 1 + 50 = 51.
    ExpectNear(rec.calls[0].b, {51, 2, 3});
    EXPECT_EQ(rec.calls[1].kind, 'S');
    ExpectNear(rec.calls[1].a, {1, 2, 3});
    EXPECT_FLOAT_EQ(rec.calls[1].radius, 0.23f);
    EXPECT_EQ(rec.calls[2].kind, 'W');
    EXPECT_FLOAT_EQ(rec.calls[2].radius, 2.5f);
    for (const auto& c : rec.calls) EXPECT_EQ(c.color, kRed);

    // Through the renderer: nothing while the overlay is off, the three drawings while it is on.
    auto& r = render::Renderer::Get();
    w.Step();
    EXPECT_TRUE(r.frameData().lines.empty());
    EXPECT_TRUE(r.frameData().spheres.empty());
    render::SetDebugOverlay(true);
    w.Step();
    // The line drawer alone could not pass this with a single segment. More than two entries means
    // the wire sphere was broken into segments in the same list.
    EXPECT_GT(r.frameData().lines.size(), 2u);  // the line and the wire sphere's segments
    // Only the solid sphere lands in this list, as the wire one is made of lines. The radius of
    // 0.23 rather than 2.5 confirms which drawer it came from.
    ASSERT_EQ(r.frameData().spheres.size(), 1u);
    EXPECT_FLOAT_EQ(r.frameData().spheres[0].radius, 0.23f);
}

TEST(SceneAids, DebugRotationLogsHowUprightTheObjectIsEveryFrame) {
    // The expected text is the height of the object's up vector, the cosine of its tilt: 60
    // degrees gives 0.5, upside down gives -1, and a pure yaw of 37 leaves it at 1. Texts are
    // compared exactly, so the tiny float residue of a 90 degree turn must not show in the
    // message.
    struct Case {
        Vec3 euler;
        const char* logged;
    } cases[] = {{{0, 0, 0}, "1"}, {{0, 0, 90}, "0"}, {{90, 0, 0}, "0"}, {{180, 0, 0}, "-1"},
                 {{0, 37, 0}, "1"}, {{60, 0, 0}, "0.5"}};
    for (const Case& c : cases) {
        TestWorld w;
        GameObject& go = w.Create("Tilted");
        go.transform().SetEulerAngles(c.euler);
        go.AddComponent<DebugRotation>();
        // Cleared after the setup, so the capture holds just what the three steps log. A stray
        // message from anything else would fail the text check or the count below.
        log::ClearCaptured();
        w.Step(3);
        int lines = 0;
        for (const log::Entry& e : log::Captured()) {
            EXPECT_EQ(e.message, c.logged) << c.euler.x << " " << c.euler.y << " " << c.euler.z;
            ++lines;
        }
        EXPECT_EQ(lines, 3);
    }
}

TEST(SceneAids, TransformTestDrivesForwardAtFiveUnitsPerSecond) {
    TestWorld w;
    GameObject& go = w.Create("Mover");
    go.transform().SetPositionAndRotation({0, 1, 0}, math::Euler(0, 90, 0));
    go.AddComponent<TransformTest>();
    ExpectNear(go.transform().position(), {0, 1, 0});  // nothing happens when first enabled
    // Sixty steps of 1/60 s make one second, so five units along the turned forward, +x. The wider
    // tolerance leaves room for rounding that adds up over sixty small moves.
    w.Step(60);
    ExpectNear(go.transform().position(), {5, 1, 0}, 1e-3f);
    // World space: a parent's scale does not stretch the displacement.
    GameObject& parent = w.Create("Big");
    parent.transform().SetLocalScale({4, 4, 4});
    GameObject& child = w.Create("Child", &parent.transform());
    child.AddComponent<TransformTest>();
    // Half a second at five units per second is 2.5 along +z, the forward of an unturned child.
    // Had the move been applied in local space, the parent's scale of 4 would have made it 10.
    w.Step(30);
    ExpectNear(child.transform().position(), {0, 0, 2.5f}, 1e-3f);
}

TEST(SceneAids, ResetPositionPutsTheObjectBackAtItsDistanceOrBeyond) {
    // The limit itself counts as out of range: at distance 5, an offset of 4.9 stays while 5
    // resets. The offset {3, 4, 0} has length 5, which shows that the full distance is measured
    // and not the largest axis, and {0, -5, 0} that direction does not matter.
    struct Case {
        float distanceToReset;
        Vec3 offset;
        bool reset;
    } cases[] = {
        {5, {4.9f, 0, 0}, false}, {5, {5, 0, 0}, true},    {5, {0, -5, 0}, true},
        {5, {3, 4, 0}, true},     {5, {30, 0, 0}, true},   {2, {0, 0, 1.99f}, false},
        {2, {0, 0, 2}, true},     {0, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        TestWorld w;
        GameObject& go = w.Create("Wanderer");
        go.transform().SetPositionAndRotation({1, 2, 3}, math::Euler(0, 30, 0));
        auto* rp = go.AddComponent<ResetPosition>();
        rp->distanceToReset = c.distanceToReset;
        // The first step records the start position, so it has to run before the object is moved
        // away.
        w.Step();
        ExpectNear(rp->startPosition, {1, 2, 3});
        // Differs from the starting rotation, so a reset that restored the whole pose instead of
        // the position alone would be caught.
        const Quat turned = math::Euler(10, 20, 30);
        go.transform().SetPositionAndRotation(Vec3(1, 2, 3) + c.offset, turned);
        w.Step();
        SCOPED_TRACE(testing::Message() << "distance " << c.distanceToReset << " offset "
                                        << c.offset.x << " " << c.offset.y << " " << c.offset.z);
        ExpectNear(go.transform().position(), c.reset ? Vec3(1, 2, 3) : Vec3(1, 2, 3) + c.offset);
        EXPECT_LT(math::Angle(go.transform().rotation(), turned), 1e-3f);  // rotation kept
    }
}

TEST(SceneAids, ResetPositionTakesItsStartWhenFirstEnabledNotWhenMade) {
    TestWorld w;
    GameObject& go = w.Create("Late");
    auto* rp = go.AddComponent<ResetPosition>();
    // Switched off before any frame has run, so the component has not been enabled in a frame when
    // the object moves to x = 10. A start taken at creation would read x = 0 below.
    rp->SetEnabled(false);
    w.Step();
    go.transform().SetPosition({10, 0, 0});
    rp->SetEnabled(true);
    w.Step();
    ExpectNear(rp->startPosition, {10, 0, 0});
    ExpectNear(go.transform().position(), {10, 0, 0});
}

TEST(SceneAids, ShadowDistanceAndDepthAreSetWhenTheSceneIsMade) {
    TestWorld w;
    content::AssetDatabase& db = content::Install(w.engine(), mh::SourcePath("assets"));
    RegisterAidsTypes();
    render::RegisterRenderTypes();
    // The root leaves its shadow distance at the default and its child sets 35, so the order in
    // which they apply is visible in the result. The three cameras cover an unset depth mode, 1
    // and 2.
    const char* text = R"({"root": {"name": "Level", "components": [{"type": "ShadowDistance"}],
      "children": [
        {"name": "Near", "components": [{"type": "ShadowDistance", "shadowDistance": 35}]},
        {"name": "Cam0", "components": [{"type": "Camera"}, {"type": "FixMobileDepth"}]},
        {"name": "Cam1", "components": [{"type": "Camera", "depthTextureMode": 1},
                                        {"type": "FixMobileDepth"}]},
        {"name": "Cam2", "components": [{"type": "Camera", "depthTextureMode": 2},
                                        {"type": "FixMobileDepth"}]}]}})";
    content::Json doc = content::ParseJson(text, "test.prefab.json");
    content::ReadContext c("test.prefab.json", &db);
    GameObject& tmpl =
        content::ObjectReader(w.engine(), c, &w.engine().templateScene()).ReadPrefab(doc);
    // Nothing is set by the template itself, only by a made copy, in file order.
    EXPECT_FLOAT_EQ(render::ShadowDistance(), 80.0f);
    GameObject& level = Instantiate(tmpl);
    // The root applies its default of 2000 first and the child Near then overwrites it with 35. In
    // the opposite order 2000 would remain. No frame is stepped, so the value is set during
    // Instantiate.
    EXPECT_FLOAT_EQ(render::ShadowDistance(), 35.0f);
    // The fix adds the depth flag to the mode the camera already has instead of replacing it:
    // Cam2, read with mode 2, must end with both flags.
    const uint32_t expected[] = {kDepthTextureDepth, kDepthTextureDepth,
                                 kDepthTextureDepth | kDepthTextureDepthNormals};
    for (int i = 0; i < 3; ++i) {
        Transform* cam = level.transform().Find("Cam" + std::to_string(i));
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->gameObject().GetComponent<Camera>()->depthTextureMode, expected[i]) << i;
    }
    // Alone, the default: far enough for any level.
    GameObject& alone = w.Create("Alone");
    alone.AddComponent<ShadowDistance>();
    // Adding the component is enough, without a step, and it replaces the 35 left by the level
    // above.
    EXPECT_FLOAT_EQ(render::ShadowDistance(), 2000.0f);
    // Without a camera on its object the depth fix stops there, with the object named.
    log::ClearCaptured();
    // The message appears while the component is being added, so the log is read without stepping
    // a frame.
    w.Create("NoCamera").AddComponent<FixMobileDepth>();
    EXPECT_EQ(w.LogCount("NoCamera"), 1);
}

TEST(SceneAids, CursorLockHideHidesOnceAndLocksEveryFrame) {
    TestWorld w;
    GameObject& go = w.Create("Fps");
    go.AddComponent<CursorLockHide>();
    // Adding the component does not touch the cursor yet; the first step hides and locks it.
    EXPECT_TRUE(input::cursorVisible());
    w.Step();
    EXPECT_FALSE(input::cursorVisible());
    EXPECT_EQ(input::cursorLockState(), input::CursorLockMode::Locked);
    // Something else unlocks it: the next frame locks it again.
    input::SetCursorLockState(input::CursorLockMode::None);
    w.Step();
    EXPECT_EQ(input::cursorLockState(), input::CursorLockMode::Locked);
}

TEST(SceneAids, RotateSeekerSpinsAboutWorldUpAtItsSpeed) {
    TestWorld w;
    GameObject& go = w.Create("Seeker");
    const Quat tilt = math::Euler(30, 0, 0);
    go.transform().SetRotation(tilt);
    auto* rs = go.AddComponent<RotateSeeker>();
    // One second of steps at the default speed gives the 20 degree yaw expected below, which means
    // 20 degrees per second.
    w.Step(60);
    // The test does not assign trans, so the component must have filled it with its own object's
    // transform.
    EXPECT_EQ(rs->trans.get(), &go.transform());
    // The yaw stands to the left of the tilt, which turns the tilted object about the world's up
    // axis. A spin about its own tilted axis would be tilt * yaw and end in another pose.
    EXPECT_LT(math::Angle(go.transform().rotation(), math::Euler(0, 20, 0) * tilt), 0.05f);
    rs->Speed = -90.0f;
    w.Step(60);
    // The spin carries on from the pose already reached: 20 degrees minus one second at 90 makes
    // -70.
    EXPECT_LT(math::Angle(go.transform().rotation(), math::Euler(0, -70, 0) * tilt), 0.05f);
}

TEST(SceneAids, CursorLockHideGivesTheCursorBackWhenSwitchedOffAndTakesItAgain) {
    TestWorld w;
    GameObject& go = w.Create("Lock");
    go.AddComponent<CursorLockHide>();
    w.Step();
    ASSERT_FALSE(input::cursorVisible());
    go.SetActive(false);
    // Checked before the next step: the cursor has to come back during SetActive itself, because
    // an inactive component gets no frame in which to release it.
    EXPECT_TRUE(input::cursorVisible());
    EXPECT_EQ(input::cursorLockState(), input::CursorLockMode::None);
    w.Step();
    EXPECT_EQ(input::cursorLockState(), input::CursorLockMode::None) << "switched off, it locks nothing";
    go.SetActive(true);
    w.Step();
    // Hiding happens once per activation, not once in the component's life, so a second activation
    // must hide the cursor again as well as lock it.
    EXPECT_FALSE(input::cursorVisible());
    EXPECT_EQ(input::cursorLockState(), input::CursorLockMode::Locked);
}
