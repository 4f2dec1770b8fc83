// Procedural meshes: sizes, normals, winding, UVs and sub-meshes.
#include <gtest/gtest.h>

#include "render/Mesh.h"

namespace eng {
namespace {

// Checks the generated primitives and the Mesh operations on them. Each table row drives one run
// of the parameterised test, which builds the shape, compares its box with the row, then goes
// through the vertices and afterwards the triangles. The separate tests below cover flat shapes,
// appending with a transform, and the ids reported when meshes are destroyed. That list of ids is
// shared by the whole process, so its test empties it first.
struct PrimitiveRow {
    PrimitiveType type;
    const char* name;
    Vec3 boundsMin, boundsMax;
    bool closed;  // a solid whose normals point away from its centre
};

class Primitives : public ::testing::TestWithParam<PrimitiveRow> {};

TEST_P(Primitives, SizeNormalsWindingAndUVs) {
    const PrimitiveRow& row = GetParam();
    auto mesh = Mesh::CreatePrimitive(row.type);
    ASSERT_FALSE(mesh->indices.empty());
    EXPECT_EQ(mesh->indices.size() % 3, 0u);
    EXPECT_EQ(mesh->subMeshCount(), 1);
    EXPECT_NEAR(glm::distance(mesh->boundsMin, row.boundsMin), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(mesh->boundsMax, row.boundsMax), 0.0f, 1e-4f);
    for (const MeshVertex& v : mesh->vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
        EXPECT_GE(v.uv.y, 0.0f);
        EXPECT_LE(v.uv.y, 1.0f);
        if (row.closed) {
            Vec3 out = v.position;  // centred at the origin
            if (glm::length(out) > 1e-4f) {
                // On a convex solid around the origin a position never points against its own
                // outward normal; the small negative allowance is for rounding. At the origin
                // itself there is no direction to compare.
                EXPECT_GT(glm::dot(out, v.normal), -1e-4f);
            }
        }
    }
    int degenerate = 0;
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
        const MeshVertex& a = mesh->vertices[mesh->indices[i]];
        const MeshVertex& b = mesh->vertices[mesh->indices[i + 1]];
        const MeshVertex& c = mesh->vertices[mesh->indices[i + 2]];
        Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // The cross product's length is twice the triangle's area. A collapsed triangle has no
        // facing, so it would fail the strict comparisons below.
        if (glm::length(face) < 1e-7f) {
            ++degenerate;  // pole triangles of a lathe may collapse
            continue;
        }
        // Winding must agree with the shading normals. The sum of the three is used because on a
        // curved surface no single corner normal matches the flat face.
        EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f)
            << row.name << " tri " << i / 3;
        if (row.closed) {
            Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
            EXPECT_GT(glm::dot(face, centroid), 0.0f) << row.name << " tri " << i / 3;
        }
    }
    // At most a quarter of the triangles may collapse, rounded down: 12 triangles allow 3.
    EXPECT_LE(degenerate, static_cast<int>(mesh->indices.size() / 3 / 4));
}

INSTANTIATE_TEST_SUITE_P(
    All, Primitives,
    ::testing::Values(PrimitiveRow{PrimitiveType::Cube, "Cube", Vec3(-0.5f), Vec3(0.5f), true},
                      PrimitiveRow{PrimitiveType::Sphere, "Sphere", Vec3(-0.5f), Vec3(0.5f), true},
                      PrimitiveRow{PrimitiveType::Capsule, "Capsule", Vec3(-0.5f, -1, -0.5f),
                                   Vec3(0.5f, 1, 0.5f), true},
                      PrimitiveRow{PrimitiveType::Cylinder, "Cylinder", Vec3(-0.5f, -1, -0.5f),
                                   Vec3(0.5f, 1, 0.5f), true},
                      PrimitiveRow{PrimitiveType::Quad, "Quad", Vec3(-0.5f, -0.5f, 0),
                                   Vec3(0.5f, 0.5f, 0), false},
                      PrimitiveRow{PrimitiveType::Plane, "Plane", Vec3(-5, 0, -5), Vec3(5, 0, 5),
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mesh, QuadFacesMinusZAndPlaneFacesUp) {
    auto quad = Mesh::Quad(), plane = Mesh::Plane();
    for (const MeshVertex& v : quad->vertices) EXPECT_EQ(v.normal, Vec3(0, 0, -1));
    for (const MeshVertex& v : plane->vertices) EXPECT_EQ(v.normal, Vec3(0, 1, 0));
}

TEST(Mesh, AppendSubMeshKeepsPartsApartAndTransformsThem) {
    Mesh m;
    auto cube = Mesh::Cube();
    m.AppendSubMesh(*cube);
    // Scale 2 makes the half size 1 and the quarter turn keeps the box axis-aligned, so the copy
    // spans y 1 to 3. The untransformed first cube still sets the minimum of -0.5.
    m.AppendSubMesh(*cube, math::TRS(Vec3(0, 2, 0), math::Euler(0, 90, 0), Vec3(2)));
    ASSERT_EQ(m.subMeshCount(), 2);
    SubMesh a = m.GetSubMesh(0), b = m.GetSubMesh(1);
    EXPECT_EQ(a.indexStart, 0u);
    EXPECT_EQ(a.indexCount, cube->indices.size());
    EXPECT_EQ(b.indexStart, cube->indices.size());
    for (uint32_t i = b.indexStart; i < b.indexStart + b.indexCount; ++i)
        EXPECT_GE(m.indices[i], cube->vertices.size());  // points at the second copy
    EXPECT_NEAR(m.boundsMax.y, 3.0f, 1e-5f);
    EXPECT_NEAR(m.boundsMin.y, -0.5f, 1e-5f);
    EXPECT_EQ(m.GetSubMesh(2).indexCount, 0u);  // out of range: empty
    // Normals must be brought back to unit length after the transform, or the scale of 2 would
    // show in them.
    for (size_t v = cube->vertices.size(); v < m.vertices.size(); ++v)
        EXPECT_NEAR(glm::length(m.vertices[v].normal), 1.0f, 1e-4f);
}

TEST(Mesh, CopiesGetTheirOwnIdAndDestroyedIdsAreReported) {
    // Drops ids left by meshes that earlier tests destroyed.
    render::TakeDestroyedMeshIds();
    uint64_t id;
    {
        auto a = Mesh::Cube();
        Mesh b(*a);
        EXPECT_NE(a->id(), b.id());
        id = b.id();
    }
    auto gone = render::TakeDestroyedMeshIds();
    // The original cube died in the same scope, so the list is searched for the copy's id, not
    // compared whole.
    EXPECT_NE(std::find(gone.begin(), gone.end(), id), gone.end());
    EXPECT_TRUE(render::TakeDestroyedMeshIds().empty());
}

}  // namespace
}  // namespace eng
