// Camera math without GL: viewport and screen points, rays, the main camera.
#include <gtest/gtest.h>

#include "core/TestWorld.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "render/detail/ShadowBox.h"

namespace eng {
namespace {

class CameraMath : public ::testing::Test {
  protected:
    Camera& Make(Vec3 pos, Quat rot, float fov = 60.0f) {
        GameObject& go = world.Create("Camera");
        go.transform().SetPosition(pos);
        go.transform().SetRotation(rot);
        Camera* c = go.AddComponent<Camera>();
        c->fieldOfView = fov;
        return *c;
    }
    TestWorld world;
};

constexpr float kEps = 1e-4f;

TEST_F(CameraMath, ViewportPointsOfKnownWorldPoints) {
    // Camera at the origin looking along +z; 90 degrees vertical on a square viewport, so the
    // view edges at distance d lie at +-d.
    Camera& cam = Make(Vec3(0), Quat(1, 0, 0, 0), 90.0f);
    const Vec2 square(100, 100);
    struct Row {
        Vec3 world;
        Vec3 viewport;
    } rows[] = {
        {{0, 0, 5}, {0.5f, 0.5f, 5}},      // centre
        {{-5, -5, 5}, {0, 0, 5}},          // bottom-left corner
        {{5, 5, 5}, {1, 1, 5}},            // top-right
        {{5, -5, 5}, {1, 0, 5}},           // bottom-right: +x is right
        {{0, 2.5f, 5}, {0.5f, 0.75f, 5}},  // +y is up
        {{10, 0, 20}, {0.75f, 0.5f, 20}},
    };
    for (const Row& r : rows) {
        Vec3 v = cam.WorldToViewportPoint(r.world, square);
        EXPECT_NEAR(v.x, r.viewport.x, kEps) << r.world.x << "," << r.world.y << "," << r.world.z;
        EXPECT_NEAR(v.y, r.viewport.y, kEps);
        EXPECT_NEAR(v.z, r.viewport.z, kEps);
        Vec3 back = cam.ViewportToWorldPoint(v, square);
        EXPECT_NEAR(glm::distance(back, r.world), 0.0f, 1e-3f);
    }
}

TEST_F(CameraMath, ScreenPointsScaleWithAnyViewportAndAspect) {
    Camera& cam = Make(Vec3(1, 2, 3), math::Euler(20, 30, 0), 50.0f);
    const Vec3 p = cam.transform().position() + cam.transform().forward() * 7.0f;
    for (Vec2 size : {Vec2(1080, 1920), Vec2(540, 960), Vec2(1920, 1080), Vec2(1, 1)}) {
        Vec3 s = cam.WorldToScreenPoint(p, size);
        EXPECT_NEAR(s.x, size.x * 0.5f, 1e-3f * size.x);
        EXPECT_NEAR(s.y, size.y * 0.5f, 1e-3f * size.y);
        EXPECT_NEAR(s.z, 7.0f, kEps);
    }
    // The vertical field of view holds whatever the aspect: the top edge point stays at y = 1.
    const float half = std::tan(25.0f * math::kDeg2Rad) * 7.0f;
    const Vec3 top = p + cam.transform().up() * half;
    for (Vec2 size : {Vec2(1080, 1920), Vec2(1920, 1080)})
        EXPECT_NEAR(cam.WorldToViewportPoint(top, size).y, 1.0f, kEps);
    // On a wide screen the same world width covers less of the viewport.
    const Vec3 right = p + cam.transform().right() * half;
    EXPECT_NEAR(cam.WorldToViewportPoint(right, Vec2(1080, 1920)).x,
                0.5f + 0.5f * 1920.0f / 1080.0f, 1e-3f);
    EXPECT_NEAR(cam.WorldToViewportPoint(right, Vec2(1920, 1080)).x,
                0.5f + 0.5f * 1080.0f / 1920.0f, 1e-3f);
}

TEST_F(CameraMath, RayThroughAPixelHitsThePointThatProjectsThere) {
    // Looking down at the ground from (0, 10, -10).
    GameObject& go = world.Create("Camera");
    go.transform().SetPosition(Vec3(0, 10, -10));
    go.transform().LookAt(Vec3(0, 0, 0));
    Camera* cam = go.AddComponent<Camera>();
    const Vec2 size(1080, 1920);
    // The centre ray hits the look-at point on the ground plane y = 0.
    struct Row {
        Vec3 ground;
    } rows[] = {{{0, 0, 0}}, {{2, 0, 1}}, {{-3, 0, -2}}, {{1.5f, 0, 4}}};
    for (const Row& r : rows) {
        Vec3 s = cam->WorldToScreenPoint(r.ground, size);
        Ray ray = cam->ScreenPointToRay(Vec3(s.x, s.y, 0), size);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, kEps);
        ASSERT_LT(ray.direction.y, 0.0f);
        float t = -ray.origin.y / ray.direction.y;
        Vec3 hit = ray.GetPoint(t);
        EXPECT_NEAR(glm::distance(hit, r.ground), 0.0f, 1e-3f) << "pixel " << s.x << "," << s.y;
        // Rays start on the near plane.
        EXPECT_NEAR(glm::dot(ray.origin - go.transform().position(), go.transform().forward()),
                    cam->nearClipPlane, kEps);
    }
    Ray centre = cam->ScreenPointToRay(Vec3(540, 960, 0), size);
    EXPECT_NEAR(glm::distance(centre.direction, go.transform().forward()), 0.0f, kEps);
}

TEST_F(CameraMath, OrthographicViewsKeepSizesWhateverTheDistance) {
    // Half height 4 on a 2:1 viewport: the view spans x -8..8 and y -4..4 around (1, 2).
    Camera& cam = Make(Vec3(1, 2, -10), Quat(1, 0, 0, 0));
    cam.orthographic = true;
    cam.orthographicSize = 4.0f;
    const Vec2 wide(200, 100);
    struct Row {
        Vec3 world;
        Vec3 viewport;
    } rows[] = {
        {{1, 2, 0}, {0.5f, 0.5f, 10}},
        {{-7, -2, 5}, {0, 0, 15}},     // bottom-left, farther away: the same corner
        {{9, 6, 40}, {1, 1, 50}},      // top-right
        {{5, 2, 0.5f}, {0.75f, 0.5f, 10.5f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.world.x);
        Vec3 v = cam.WorldToViewportPoint(r.world, wide);
        EXPECT_NEAR(v.x, r.viewport.x, kEps);
        EXPECT_NEAR(v.y, r.viewport.y, kEps);
        EXPECT_NEAR(v.z, r.viewport.z, kEps);
        EXPECT_NEAR(glm::distance(cam.ViewportToWorldPoint(v, wide), r.world), 0.0f, 1e-3f);
        // Every ray runs along the view, from the near plane over the point.
        Ray ray = cam.ViewportPointToRay(v, wide);
        EXPECT_NEAR(glm::distance(ray.direction, Vec3(0, 0, 1)), 0.0f, kEps);
        EXPECT_NEAR(ray.origin.x, r.world.x, 1e-3f);
        EXPECT_NEAR(ray.origin.y, r.world.y, 1e-3f);
        EXPECT_NEAR(ray.origin.z, -10.0f + cam.nearClipPlane, 1e-3f);
    }
}

TEST_F(CameraMath, TheShadowMapCoversAnOrthographicViewEdgeToEdge) {
    // A parallel view 16 wide and 8 high, 1 to 40 deep: as wide far away as up close.
    Camera& cam = Make(Vec3(1, 2, -10), Quat(1, 0, 0, 0));
    cam.orthographic = true;
    cam.orthographicSize = 4.0f;
    cam.nearClipPlane = 1.0f;
    cam.farClipPlane = 40.0f;
    render::detail::CameraView view;
    view.view = cam.worldToCameraMatrix();
    view.aspect = 2.0f;
    view.nearClip = cam.nearClipPlane;
    view.farClip = cam.farClipPlane;
    view.orthographic = true;
    view.orthographicSize = cam.orthographicSize;
    const auto box = render::detail::FitShadowBox(view, Vec3(0, -1, 0.3f), 80.0f);
    for (float z : {1.0f, 40.0f})
        for (float x : {-8.0f, 8.0f})
            for (float y : {-4.0f, 4.0f}) {
                const Vec3 corner = Vec3(1, 2, -10) + Vec3(x, y, z);
                EXPECT_LE(glm::distance(corner, box.centre), box.radius + 1e-3f) << x << "," << y << "," << z;
            }
    // No larger than the box needs (a perspective fit would widen with depth).
    EXPECT_LT(box.radius, 0.5f * std::sqrt(16.0f * 16.0f + 8.0f * 8.0f + 39.0f * 39.0f) + 0.1f);
}

TEST_F(CameraMath, HeadlessScreenSizeIsConfigurableAndUsedByDefault) {
    Camera& cam = Make(Vec3(0), Quat(1, 0, 0, 0));
    EXPECT_EQ(cam.pixelWidth(), 1080);
    EXPECT_EQ(cam.pixelHeight(), 1920);
    Vec3 s = cam.WorldToScreenPoint(Vec3(0, 0, 4));
    EXPECT_NEAR(s.x, 540, 1e-2f);
    EXPECT_NEAR(s.y, 960, 1e-2f);
    render::SetScreenSize(200, 100);
    s = cam.WorldToScreenPoint(Vec3(0, 0, 4));
    EXPECT_NEAR(s.x, 100, 1e-2f);
    EXPECT_NEAR(s.y, 50, 1e-2f);
    EXPECT_NEAR(cam.aspect(), 2.0f, kEps);
}

TEST_F(CameraMath, PointsBehindTheCameraHaveNegativeDepth) {
    Camera& cam = Make(Vec3(0), Quat(1, 0, 0, 0));
    EXPECT_LT(cam.WorldToViewportPoint(Vec3(0, 0, -3)).z, 0.0f);
}

TEST_F(CameraMath, MainIsTheEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& other = Make(Vec3(0), Quat(1, 0, 0, 0));
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& tagged = Make(Vec3(0), Quat(1, 0, 0, 0));
    tagged.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &tagged);
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    tagged.SetEnabled(true);
    tagged.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    other.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &other);
}

}  // namespace
}  // namespace eng
