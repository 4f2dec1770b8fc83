// World-space texts: triangles in the object's plane, placed by its transform, laid out once.
#include <gtest/gtest.h>

#include "core/TestWorld.h"
#include "render/Renderer.h"
#include "ui/Text3D.h"
#include "ui/UiSystem.h"

namespace eng::ui {
namespace {

TEST(WorldText, TrianglesFollowTheTransformAndCentreOnTheObject) {
    TestWorld w;
    GameObject& go = w.Create("Floating");
    go.transform().SetPosition({10, 2, 5});
    go.transform().SetEulerAngles({0, 90, 0});  // faces +X: its local +X now points to world -Z
    Text3D& t = *go.AddComponent<Text3D>();
    t.text = "+25";
    t.fontSize = 1.0f;
    UiSystem& ui = UiSystem::Get();
    t.Submit(ui);
    const auto& frame = render::Renderer::Get().frameData();
    ASSERT_EQ(frame.verts3D.size(), 3u * 4u);
    Vec3 mn(1e9f), mx(-1e9f);
    for (const auto& v : frame.verts3D)
        mn = glm::min(mn, v.position), mx = glm::max(mx, v.position);
    // All in the plane x = 10, centred on the object, about one em tall and spread along z.
    EXPECT_NEAR(mn.x, 10, 1e-4f);
    EXPECT_NEAR(mx.x, 10, 1e-4f);
    EXPECT_NEAR((mn.z + mx.z) * 0.5f, 5, 0.1f);
    EXPECT_NEAR((mn.y + mx.y) * 0.5f, 2, 0.2f);
    EXPECT_GT(mx.z - mn.z, 1.2f);
    EXPECT_LT(mx.y - mn.y, 1.0f);
    // The first glyph ('+') is at the reading start: world +Z for this turn.
    EXPECT_GT(frame.verts3D[0].position.z, 5);
    EXPECT_EQ(t.layoutCount(), 1);
    t.SetText("+25");
    t.Submit(ui);
    EXPECT_EQ(t.layoutCount(), 1);
}

}  // namespace
}  // namespace eng::ui
