// The prop drawers: which children they draw, with which matrices, in how many draw calls, and
// how the multi-material drawer's fixed array follows the child count.
#include <gtest/gtest.h>

#include "aids/PropDrawer.h"
#include "aids/PropDrawerMulti.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "render/Renderer.h"
#include "support/AllocCounter.h"

using namespace eng;

namespace {

class Props : public testing::Test {
  protected:
    Props() {
        render::Renderer::Get().gatherWithoutDevice = true;
        mesh->AppendSubMesh(*Mesh::Cylinder(6));
        mesh->AppendSubMesh(*Mesh::Sphere(8, 4), math::TRS({0, 1, 0}, Quat(1, 0, 0, 0), Vec3(1)));
        GameObject& source = w.Create("Tree");
        filter = source.AddComponent<MeshFilter>();
        filter->sharedMesh = mesh;
    }
    /// A drawer object with markers at x = 0, 1, 2, ... (made before the drawer is added).
    GameObject& Group(int children) {
        GameObject& g = w.Create("Props");
        for (int i = 0; i < children; ++i)
            w.Create("P" + std::to_string(i), &g.transform())
                .transform()
                .SetLocalPosition({static_cast<float>(i), 0, 0});
        return g;
    }
    PropDrawerMulti& Multi(GameObject& g) {
        auto* d = g.AddComponent<PropDrawerMulti>();
        d->meshFilter = filter;
        d->meshMaterials = {bark, leaves};
        return *d;
    }
    const std::vector<render::detail::DrawBatch>& Batches() const {
        return render::Renderer::Get().frameData().opaque;
    }
    const Mat4& MatrixOf(const render::detail::DrawBatch& b, size_t i) const {
        return render::Renderer::Get().frameData().matrices[b.firstMatrix + i];
    }

    TestWorld w;
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    MeshFilter* filter = nullptr;
    std::shared_ptr<Material> bark = std::make_shared<Material>();
    std::shared_ptr<Material> leaves = std::make_shared<Material>();
};

}  // namespace

TEST_F(Props, PropDrawerDrawsItsActiveChildrenInOrderWithSubMeshZero) {
    GameObject& g = Group(3);
    g.transform().GetChild(1)->gameObject().SetActive(false);
    // A grandchild is no placement of this drawer.
    w.Create("Nested", g.transform().GetChild(0)).transform().SetLocalPosition({0, 9, 0});
    auto* d = g.AddComponent<PropDrawer>();
    d->meshFilter = filter;
    d->meshMaterial = bark;
    w.Step();
    ASSERT_EQ(Batches().size(), 1u);
    const auto& b = Batches()[0];
    EXPECT_EQ(b.subMesh, 0);
    EXPECT_EQ(b.material, bark.get());
    EXPECT_TRUE(b.castShadows);
    ASSERT_EQ(b.count, 2u);
    EXPECT_EQ(Vec3(MatrixOf(b, 0)[3]), Vec3(0, 0, 0));
    EXPECT_EQ(Vec3(MatrixOf(b, 1)[3]), Vec3(2, 0, 0));
    EXPECT_TRUE(d->matrices.empty());  // dropped after the draw

    // Its count follows the active children frame by frame.
    g.transform().GetChild(1)->gameObject().SetActive(true);
    g.transform().GetChild(0)->gameObject().SetActive(false);
    g.transform().GetChild(2)->gameObject().SetActive(false);
    w.Step();
    ASSERT_EQ(Batches().size(), 1u);
    ASSERT_EQ(Batches()[0].count, 1u);
    EXPECT_EQ(Vec3(MatrixOf(Batches()[0], 0)[3]), Vec3(1, 0, 0));
    g.transform().GetChild(1)->gameObject().SetActive(false);
    w.Step();
    EXPECT_TRUE(Batches().empty());
}

TEST_F(Props, MatricesUseWorldPositionAndRotationButLocalScale) {
    GameObject& g = Group(0);
    g.transform().SetPositionAndRotation({10, 0, 0}, math::Euler(0, 90, 0));
    g.transform().SetLocalScale({3, 3, 3});
    GameObject& p = w.Create("P", &g.transform());
    p.transform().SetLocalPosition({1, 0, 0});
    p.transform().SetLocalRotation(math::Euler(0, 0, 30));
    p.transform().SetLocalScale({2, 0.5f, 1});
    Multi(g);
    auto* plain = g.AddComponent<PropDrawer>();
    plain->meshFilter = filter;
    plain->meshMaterial = leaves;
    w.Step();
    ASSERT_EQ(Batches().size(), 3u);  // two of the multi drawer, one of the plain one
    const Mat4 expected = math::TRS(p.transform().position(), p.transform().rotation(), {2, 0.5f, 1});
    for (const auto& b : Batches())
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(MatrixOf(b, 0)[col][row], expected[col][row], 1e-5f);
    // World position: 1 unit out along the turned, tripled x axis is 3 units along -z.
    EXPECT_LT(glm::distance(Vec3(MatrixOf(Batches()[0], 0)[3]), Vec3(10, 0, -3)), 1e-4f);
    EXPECT_NEAR(glm::length(Vec3(MatrixOf(Batches()[0], 0)[0])), 2.0f, 1e-5f);  // not 6
}

TEST_F(Props, PropDrawerMultiIssuesOneCallPerMaterialWhateverTheCount) {
    for (int count : {1, 40, 700}) {
        GameObject& g = Group(count);
        PropDrawerMulti& d = Multi(g);
        w.Step();
        ASSERT_EQ(Batches().size(), 2u) << count;
        EXPECT_EQ(Batches()[0].subMesh, 0);
        EXPECT_EQ(Batches()[0].material, bark.get());
        EXPECT_EQ(Batches()[1].subMesh, 1);
        EXPECT_EQ(Batches()[1].material, leaves.get());
        for (const auto& b : Batches()) {
            EXPECT_EQ(b.count, static_cast<uint32_t>(count));
            EXPECT_TRUE(b.castShadows);
        }
        Destroy(g);
        w.Step();
        (void)d;
    }
    // A material slot left empty draws nothing; a slot past the mesh's parts neither.
    GameObject& g = Group(5);
    PropDrawerMulti& d = Multi(g);
    d.meshMaterials = {nullptr, leaves, bark};
    w.Step();
    ASSERT_EQ(Batches().size(), 1u);
    EXPECT_EQ(Batches()[0].subMesh, 1);
}

TEST_F(Props, PropDrawerMultiFixesItsArrayWhenFirstEnabledAndDrawsInactiveChildren) {
    GameObject& g = Group(4);
    g.transform().GetChild(2)->gameObject().SetActive(false);
    PropDrawerMulti& d = Multi(g);
    d.SetEnabled(false);
    w.Step();
    EXPECT_FALSE(d.canDraw);
    EXPECT_TRUE(d.matrices.empty());
    EXPECT_TRUE(Batches().empty());

    w.Create("P4", &g.transform()).transform().SetLocalPosition({4, 0, 0});  // before enabling
    d.SetEnabled(true);
    w.Step();
    EXPECT_TRUE(d.canDraw);
    ASSERT_EQ(d.matrices.size(), 5u);
    ASSERT_EQ(Batches().size(), 2u);
    ASSERT_EQ(Batches()[0].count, 5u);  // the inactive child too, in child order
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Vec3(MatrixOf(Batches()[0], i)[3]), Vec3(static_cast<float>(i), 0, 0));

    // Matrices follow the children as they move.
    g.transform().GetChild(3)->SetLocalPosition({3, 7, 0});
    w.Step();
    EXPECT_EQ(Vec3(MatrixOf(Batches()[0], 3)[3]), Vec3(3, 7, 0));

    // Fewer children draw fewer; the array keeps its size.
    DestroyImmediate(g.transform().GetChild(0)->gameObject());
    w.Step();
    EXPECT_EQ(d.matrices.size(), 5u);
    ASSERT_EQ(Batches()[0].count, 4u);
    EXPECT_EQ(Vec3(MatrixOf(Batches()[0], 0)[3]), Vec3(1, 0, 0));

    // More children than it was enabled with: the array does not grow, the extras are left
    // out and a warning names the drawer once.
    log::ClearCaptured();
    for (int i = 0; i < 3; ++i) w.Create("Extra", &g.transform());
    w.Step(3);
    EXPECT_EQ(d.matrices.size(), 5u);
    EXPECT_EQ(Batches()[0].count, 5u);
    EXPECT_EQ(w.LogCount("PropDrawerMulti on 'Props' has 7 children but was enabled with 5"), 1);
}

TEST_F(Props, SteadyFramesAllocateNothing) {
    GameObject& many = Group(1000);
    Multi(many);
    GameObject& few = Group(50);
    auto* plain = few.AddComponent<PropDrawer>();
    plain->meshFilter = filter;
    plain->meshMaterial = bark;
    w.Step(3);
    mh::AllocCounter count;
    for (int i = 0; i < 10; ++i) {
        many.transform().GetChild(i)->SetLocalPosition({0, static_cast<float>(i), 0});
        few.transform().GetChild(i)->gameObject().SetActive(i % 2 == 0);
        w.Step();
    }
    EXPECT_EQ(count.allocations(), 0u);
}
