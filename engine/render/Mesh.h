// Mesh: triangles with normals and UVs in object space, split into sub-meshes (one material
// each). Procedural primitives come at the sizes game content expects: a unit cube, a sphere of
// diameter 1, a capsule and a cylinder 2 high and 1 wide, a unit quad facing -z and a 10x10 plane
// facing +y. Triangles wind so that (b - a) x (c - a) points out of the face.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"

namespace eng {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
};

/// Per-vertex shading baked in from materials (merged meshes): linear colour multiplied with
/// the material's, linear emission and smoothness added to its.
struct VertexTint {
    Vec4 color{1.0f};
    Vec4 emission{0.0f};  ///< rgb emission, w smoothness
};

/// A range of the index list drawn with one material.
struct SubMesh {
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
};

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Quad, Plane };

class Mesh {
  public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    /// Empty means one sub-mesh over all indices.
    std::vector<SubMesh> subMeshes;
    /// Empty, or one per vertex.
    std::vector<VertexTint> tints;

    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh GetSubMesh(int index) const;
    /// Appends another mesh's triangles, transformed, as a new sub-mesh.
    void AppendSubMesh(const Mesh& other, const Mat4& transform = Mat4(1.0f));
    /// Object-space bounding box of the vertices (call after changing them).
    void RecalculateBounds();
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};

    /// Call after changing the data of a mesh already drawn, so the GPU copy is refreshed.
    void MarkChanged() { ++version_; }
    uint64_t version() const { return version_; }
    /// Unique for the process lifetime (keys the GPU copy).
    uint64_t id() const { return id_; }

    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    static std::shared_ptr<Mesh> Cube();
    static std::shared_ptr<Mesh> Sphere(int segments = 32, int rings = 16);
    static std::shared_ptr<Mesh> Capsule(int segments = 32, int rings = 8);
    static std::shared_ptr<Mesh> Cylinder(int segments = 32);
    static std::shared_ptr<Mesh> Quad();
    static std::shared_ptr<Mesh> Plane(int subdivisions = 10);

    /// The shared instance of a primitive (one per process).
    static const std::shared_ptr<Mesh>& Shared(PrimitiveType type);

  private:
    uint64_t id_;
    uint64_t version_ = 1;
};

namespace render {
/// Ids of meshes destroyed since the last call (the GPU cache frees their buffers).
std::vector<uint64_t> TakeDestroyedMeshIds();
}  // namespace render

}  // namespace eng
