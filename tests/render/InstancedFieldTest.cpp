// InstancedField: the placements it generates from its fields and what it submits each frame.
#include "render/InstancedField.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/TestWorld.h"
#include "render/Camera.h"
#include "render/Renderer.h"

namespace eng {
namespace {

// Checks the matrices that Generate builds from a field's settings, and the batches the renderer
// gathers from them. Generate must be called after the layout settings change, and it replaces the
// earlier matrices. The batch test needs no graphics device: it reads the renderer's gathered
// frame data after each step. Sizes and turns are read from the matrix columns, where the first
// three are the scaled axes and the fourth is the position.
class Field : public ::testing::Test {
  protected:
    Field() {
        GameObject& cam = world.Create("Cam");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition(Vec3(0, 5, -20));
        cam.AddComponent<Camera>();
    }
    InstancedField& Make() { return *world.Create("Field").AddComponent<InstancedField>(); }
    TestWorld world;
};

TEST_F(Field, PlacementsStayWithinTheirGridCellAndRanges) {
    InstancedField& f = Make();
    f.countX = 7;
    f.countZ = 5;
    f.spacing = Vec2(2.0f, 3.0f);
    f.origin = Vec3(-4.0f, 0.5f, 10.0f);
    f.jitter = 0.4f;
    f.scaleMin = 0.5f;
    f.scaleMax = 1.5f;
    f.heightMin = 2.0f;
    f.heightMax = 3.0f;
    f.randomTurn = true;
    f.seed = 3;
    f.Generate();
    ASSERT_EQ(f.matrices().size(), 35u);
    bool turned = false;
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 7; ++x) {
            // Placements are stored row by row with x running fastest. For x = 3, z = 2 the index
            // is 2 * 7 + 3 = 17, and the position is (-4 + 6, 0.5, 10 + 6) = (2, 0.5, 16), give or
            // take the jitter of 0.4 in x and z.
            const Mat4& m = f.matrices()[z * 7 + x];
            SCOPED_TRACE(testing::Message() << "x " << x << " z " << z);
            EXPECT_NEAR(m[3].x, -4.0f + 2.0f * x, 0.4f + 1e-5f);
            EXPECT_FLOAT_EQ(m[3].y, 0.5f);
            EXPECT_NEAR(m[3].z, 10.0f + 3.0f * z, 0.4f + 1e-5f);
            // A column's length is the scale along that axis and does not change with rotation.
            const float k = glm::length(Vec3(m[0])), up = glm::length(Vec3(m[1]));
            EXPECT_GE(k, 0.5f - 1e-5f);
            EXPECT_LE(k, 1.5f + 1e-5f);
            EXPECT_FLOAT_EQ(glm::length(Vec3(m[2])), k);  // uniform across the ground
            // The height range multiplies the random scale and does not replace it, so the ratio
            // is tested. With these settings the real height scale can run from 0.5 * 2 = 1 to 1.5
            // * 3 = 4.5.
            EXPECT_GE(up / k, 2.0f - 1e-4f);
            EXPECT_LE(up / k, 3.0f + 1e-4f);
            EXPECT_NEAR(m[1].x, 0.0f, 1e-5f);  // turns only about y: stays upright
            EXPECT_NEAR(m[1].z, 0.0f, 1e-5f);
            // A turn about y gives the x axis a z part. A single placement may happen to turn very
            // little, so one clear turn among the 35 is enough.
            if (std::abs(m[0].z) > 0.05f) turned = true;
        }
    EXPECT_TRUE(turned);
}

TEST_F(Field, TheSeedDecidesThePlacements) {
    InstancedField& f = Make();
    f.countX = f.countZ = 4;
    f.jitter = 0.3f;
    f.scaleMin = 0.7f;
    f.scaleMax = 1.3f;
    f.randomTurn = true;
    f.seed = 7;
    f.Generate();
    // This has to be a copy, as the next Generate overwrites the field's own list.
    const std::vector<Mat4> first = f.matrices();
    // Generating again must start from the seed and not carry on the earlier random sequence.
    f.Generate();
    EXPECT_EQ(f.matrices(), first);
    f.seed = 8;
    f.Generate();
    EXPECT_NE(f.matrices(), first);
    // Switching the turn off keeps every position: each placement draws the same numbers.
    f.seed = 7;
    // The random number for the turn has to be drawn even when it is unused; skipping it would
    // shift the numbers that later placements get and move them.
    f.randomTurn = false;
    f.Generate();
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(f.matrices()[i][3], first[i][3]);
        EXPECT_NEAR(f.matrices()[i][0].z, 0.0f, 1e-6f);
    }
}

TEST_F(Field, EmptyOrReversedFieldsAreHandled) {
    InstancedField& f = Make();
    // A zero or negative count on either axis means no placements.
    for (auto [x, z] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 4}}) {
        f.countX = x;
        f.countZ = z;
        f.Generate();
        EXPECT_TRUE(f.matrices().empty()) << x << " x " << z;
    }
    f.countX = f.countZ = 3;
    f.scaleMin = 2.0f;  // reversed range
    f.scaleMax = 1.0f;
    f.Generate();
    ASSERT_EQ(f.matrices().size(), 9u);
    for (const Mat4& m : f.matrices()) {
        EXPECT_GE(glm::length(Vec3(m[0])), 1.0f - 1e-5f);
        EXPECT_LE(glm::length(Vec3(m[0])), 2.0f + 1e-5f);
    }
}

TEST_F(Field, SubmitsOneInstancedBatchPerSubMeshWithAMaterial) {
    auto mesh = std::make_shared<Mesh>();
    mesh->AppendSubMesh(*Mesh::Cube());
    mesh->AppendSubMesh(*Mesh::Sphere(8, 4), math::TRS(Vec3(0, 1, 0), Quat(1, 0, 0, 0), Vec3(1)));
    mesh->AppendSubMesh(*Mesh::Cube(), math::TRS(Vec3(0, 2, 0), Quat(1, 0, 0, 0), Vec3(1)));
    auto bark = std::make_shared<Material>(), leaves = std::make_shared<Material>();
    auto& renderer = render::Renderer::Get();
    // Makes the renderer collect its draw lists although no device is open, so frameData can be
    // examined.
    renderer.gatherWithoutDevice = true;

    struct Row {
        std::vector<std::shared_ptr<Material>> materials;
        // Materials pair with sub-meshes by index. With three sub-meshes, a null or absent
        // material skips that sub-mesh, and a fourth material has nothing to draw and is ignored.
        std::vector<std::pair<int, const Material*>> batches;  // sub-mesh, material
    } rows[] = {
        {{bark, leaves}, {{0, bark.get()}, {1, leaves.get()}}},
        {{nullptr, leaves}, {{1, leaves.get()}}},
        {{bark, leaves, bark, leaves}, {{0, bark.get()}, {1, leaves.get()}, {2, bark.get()}}},
        {{}, {}},
    };
    InstancedField& f = Make();
    f.mesh = mesh;
    f.countX = 30;
    f.countZ = 20;
    f.castShadows = false;
    f.Generate();
    for (const Row& r : rows) {
        // Materials are read when the frame is submitted, so a new list takes effect without
        // another Generate.
        f.materials = r.materials;
        world.Step();
        const auto& frame = renderer.frameData();
        ASSERT_EQ(frame.opaque.size(), r.batches.size());
        for (size_t i = 0; i < r.batches.size(); ++i) {
            EXPECT_EQ(frame.opaque[i].subMesh, r.batches[i].first);
            EXPECT_EQ(frame.opaque[i].material, r.batches[i].second);
            // One batch holds the whole field: 30 * 20 = 600 placements.
            EXPECT_EQ(frame.opaque[i].count, 600u);
            EXPECT_FALSE(frame.opaque[i].castShadows);
        }
    }
    f.mesh = nullptr;
    f.materials = {bark};
    world.Step();
    EXPECT_TRUE(renderer.frameData().opaque.empty());
}

}  // namespace
}  // namespace eng
