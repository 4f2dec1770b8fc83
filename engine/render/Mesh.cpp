// Mesh data and the procedural primitives.
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Builds triangle meshes, appends meshes to one another and gives each mesh an id of its own. The
// primitives are assembled from a few generators (quad, grid, lathe, disc) that append vertices
// and indices, and then pass through one finishing step that settles winding from the normals and
// computes the box. Ids come from a counter, and destroyed ids collect in a list until someone
// takes them. Neither is locked, so creating, copying and destroying meshes must not overlap
// across threads.
uint64_t g_nextMeshId = 1;
// Ids of meshes destroyed since the last TakeDestroyedMeshIds call.
std::vector<uint64_t> g_destroyed;

// Appends four vertices of its own for each quad, so neighbouring faces share none and keep flat
// normals and hard edges.
void AddQuad(Mesh& m, Vec3 origin, Vec3 du, Vec3 dv, Vec3 normal) {
    // Corners origin, +du, +du+dv, +dv; (du x dv) must point along normal.
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({origin, normal, {0, 0}});
    m.vertices.push_back({origin + du, normal, {1, 0}});
    m.vertices.push_back({origin + du + dv, normal, {1, 1}});
    m.vertices.push_back({origin + dv, normal, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Triangles of a (cols+1) x (rows+1) vertex grid laid out row by row, wound so that the
// direction of increasing column crossed with increasing row is the outside.
void GridIndices(Mesh& m, uint32_t base, int cols, int rows, bool flip) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // a and b are neighbours in one row, d and e those above them in the next. With 3
            // columns a row has 4 vertices, so row 1, column 2 from base 0 gives a=6, b=7, d=10,
            // e=11.
            uint32_t a = base + r * (cols + 1) + c, b = a + 1, d = a + (cols + 1), e = d + 1;
            if (flip)
                m.indices.insert(m.indices.end(), {a, e, b, a, d, e});
            else
                m.indices.insert(m.indices.end(), {a, b, e, a, e, d});
        }
}

// A surface of revolution around +y from a profile of (radius, y, normal radial, normal y)
// points from bottom to top; u runs around, v up the profile.
void Lathe(Mesh& m, const std::vector<Vec4>& profile, const std::vector<float>& vs, int segments) {
    // Each profile point becomes a ring of segments + 1 vertices. The last lies where the first
    // does but has u = 1 instead of 0; sharing one vertex would squeeze the whole texture
    // backwards into the final segment. vs needs one entry per profile point, and segments must be
    // at least 1.
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (size_t p = 0; p < profile.size(); ++p)
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / segments;
            float a = u * 2.0f * math::kPi;
            // Counter-clockwise seen from above in our left-handed frame: x = sin, z = cos.
            float sx = std::sin(a), cz = std::cos(a);
            const Vec4& q = profile[p];
            // The tiny upward term keeps normalize from dividing by zero if a profile gives no
            // normal; it is far too small to tilt a unit one.
            Vec3 n = glm::normalize(Vec3(sx * q.z, q.w, cz * q.z) + Vec3(0, 1e-12f, 0));
            m.vertices.push_back({Vec3(sx * q.x, q.y, cz * q.x), n, Vec2(u, vs[p])});
        }
    GridIndices(m, base, segments, static_cast<int>(profile.size()) - 1, true);
}

// Has its own rim vertices rather than reusing the wall's, because the cap needs vertical normals
// where the wall needs radial ones. Finish has the last word on the triangle order.
void Disc(Mesh& m, float y, float radius, bool up, int segments) {
    uint32_t center = static_cast<uint32_t>(m.vertices.size());
    Vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.vertices.push_back({Vec3(0, y, 0), n, Vec2(0.5f)});
    for (int s = 0; s <= segments; ++s) {
        float a = static_cast<float>(s) / segments * 2.0f * math::kPi;
        float sx = std::sin(a), cz = std::cos(a);
        m.vertices.push_back(
            {Vec3(sx * radius, y, cz * radius), n, Vec2(0.5f + sx * 0.5f, 0.5f + cz * 0.5f)});
    }
    for (int s = 0; s < segments; ++s) {
        uint32_t a = center + 1 + s, b = a + 1;
        if (up)
            m.indices.insert(m.indices.end(), {center, b, a});
        else
            m.indices.insert(m.indices.end(), {center, a, b});
    }
}

// Every primitive ends here. Normals must be set beforehand, as they decide which side of a
// triangle is the front.
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
    m->name = name;
    // Fix any winding the generators got wrong relative to the normals: cheap insurance that
    // keeps back-face culling right for every primitive.
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        const MeshVertex& a = m->vertices[m->indices[i]];
        const MeshVertex& b = m->vertices[m->indices[i + 1]];
        const MeshVertex& c = m->vertices[m->indices[i + 2]];
        Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // For corners (0,0,0), (1,0,0), (0,0,1) with upward normals the face vector is (0,-1,0)
        // and the dot product -3, so the last two corners are swapped. A triangle without area
        // gives 0 and stays as it is.
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0)
            std::swap(m->indices[i + 1], m->indices[i + 2]);
    }
    m->RecalculateBounds();
    return m;
}

}  // namespace

// Ids start at 1 and are not reused, so an id kept after its mesh is gone cannot match a later
// mesh.
Mesh::Mesh() : id_(g_nextMeshId++) {}

// A copy takes the data but a new id. With a shared id, destroying one of the two would report the
// other as gone, and anything keyed by id would mix them up.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      vertices(o.vertices),
      indices(o.indices),
      subMeshes(o.subMeshes),
      tints(o.tints),
      boundsMin(o.boundsMin),
      boundsMax(o.boundsMax),
      id_(g_nextMeshId++) {}

Mesh::~Mesh() {
    g_destroyed.push_back(id_);
}

// A mesh without a sub-mesh list counts as one sub-mesh, number 0, covering all indices. Any other
// number out of range gives an empty range instead of failing.
SubMesh Mesh::GetSubMesh(int index) const {
    if (subMeshes.empty())
        return index == 0 ? SubMesh{0, static_cast<uint32_t>(indices.size())} : SubMesh{};
    if (index < 0 || index >= static_cast<int>(subMeshes.size())) return {};
    return subMeshes[index];
}

// Adds all of the other mesh, whatever its own sub-meshes, as one new sub-mesh with the transform
// applied. The matrix must be invertible because normals need its inverse.
void Mesh::AppendSubMesh(const Mesh& other, const Mat4& transform) {
    // Makes the implied sub-mesh explicit first. A mesh with 36 indices and no list gets {0, 36}
    // before the new range starting at 36 is added; otherwise the old triangles would belong to no
    // sub-mesh.
    if (subMeshes.empty() && !indices.empty())
        subMeshes.push_back({0, static_cast<uint32_t>(indices.size())});
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const bool wasEmpty = vertices.empty();
    // Under uneven scale, normals need the inverse transpose to stay perpendicular: stretching x
    // by 2 turns the direction (1,1,0) into (0.5,1,0), which is then normalized.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    vertices.reserve(vertices.size() + other.vertices.size());
    for (const MeshVertex& v : other.vertices)
        vertices.push_back({Vec3(transform * Vec4(v.position, 1.0f)),
                            glm::normalize(normalMatrix * v.normal), v.uv});
    SubMesh sm{static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(other.indices.size())};
    indices.reserve(indices.size() + other.indices.size());
    // The other mesh counts its vertices from 0, so its indices are shifted past those already
    // here.
    for (uint32_t i : other.indices) indices.push_back(base + i);
    subMeshes.push_back(sm);
    if (!tints.empty() || !other.tints.empty()) {
        // Keeps one tint per vertex when only one side has tints. With 4 old untinted vertices and
        // 3 new tinted ones, 4 default tints come first and then the 3; the last resize fills in
        // for an untinted other mesh.
        tints.resize(base);
        if (other.tints.size() == other.vertices.size())
            tints.insert(tints.end(), other.tints.begin(), other.tints.end());
        tints.resize(vertices.size());
    }
    // Only the new vertices can widen the box: merging many parts stays linear.
    for (size_t i = base; i < vertices.size(); ++i) {
        const Vec3& p = vertices[i].position;
        // The first vertex of an empty mesh starts the box; widening the old one would keep
        // whatever bounds it had before.
        if (wasEmpty && i == base) {
            boundsMin = boundsMax = p;
        } else {
            boundsMin = glm::min(boundsMin, p);
            boundsMax = glm::max(boundsMax, p);
        }
    }
    MarkChanged();
}

// Starts from the first vertex, not from zero, so a mesh away from the origin does not get a box
// reaching back to it. An empty mesh gets a zero box.
void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = Vec3(0.0f);
        return;
    }
    boundsMin = boundsMax = vertices[0].position;
    for (const MeshVertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

std::shared_ptr<Mesh> Mesh::Cube() {
    auto m = std::make_shared<Mesh>();
    const float h = 0.5f;
    AddQuad(*m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});    // +x
    AddQuad(*m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});  // -x
    AddQuad(*m, {-h, h, -h}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});    // +y
    AddQuad(*m, {-h, -h, h}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0});  // -y
    AddQuad(*m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // +z
    AddQuad(*m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // -z
    return Finish(m, "Cube");
}

// Radius 0.5, centred on the origin. The profile runs from the bottom pole to the top one, and its
// normals are the same directions at length 1. rings must be at least 1.
std::shared_ptr<Mesh> Mesh::Sphere(int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    std::vector<Vec4> profile;
    std::vector<float> vs;
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / rings;
        float phi = -math::kPi / 2 + t * math::kPi;
        profile.push_back(
            Vec4(0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)));
        vs.push_back(t);
    }
    Lathe(*m, profile, vs, segments);
    return Finish(m, "Sphere");
}

// Two half spheres of radius 0.5 centred at y = -0.5 and 0.5, 2 units tall in all. There is no
// separate wall: the profile holds the equator twice, at both heights, and the grid strip joining
// those two rings forms it.
std::shared_ptr<Mesh> Mesh::Capsule(int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    std::vector<Vec4> profile;
    std::vector<float> vs;
    const float r = 0.5f;
    for (int i = 0; i <= rings; ++i) {  // bottom cap, pole to equator
        float phi = -math::kPi / 2 + static_cast<float>(i) / rings * math::kPi / 2;
        profile.push_back(
            Vec4(r * std::cos(phi), -0.5f + r * std::sin(phi), std::cos(phi), std::sin(phi)));
    }
    for (int i = 0; i <= rings; ++i) {  // top cap, equator to pole
        float phi = static_cast<float>(i) / rings * math::kPi / 2;
        profile.push_back(
            Vec4(r * std::cos(phi), 0.5f + r * std::sin(phi), std::cos(phi), std::sin(phi)));
    }
    // v follows height, so y from -1 to 1 maps to 0 to 1 and the straight wall takes 0.25 to 0.75.
    for (const Vec4& p : profile) vs.push_back((p.y + 1.0f) * 0.5f);
    Lathe(*m, profile, vs, segments);
    return Finish(m, "Capsule");
}

// The wall profile has just two points, both with outward normals; the caps are separate discs at
// y = 1 and -1.
std::shared_ptr<Mesh> Mesh::Cylinder(int segments) {
    auto m = std::make_shared<Mesh>();
    Lathe(*m, {Vec4(0.5f, -1.0f, 1, 0), Vec4(0.5f, 1.0f, 1, 0)}, {0.0f, 1.0f}, segments);
    Disc(*m, 1.0f, 0.5f, true, segments);
    Disc(*m, -1.0f, 0.5f, false, segments);
    return Finish(m, "Cylinder");
}

std::shared_ptr<Mesh> Mesh::Quad() {
    auto m = std::make_shared<Mesh>();
    // Starts at the right-hand corner and runs towards -x so that the face points along -z. That
    // makes u run backwards, which the loop below replaces with one taken from x.
    AddQuad(*m, {0.5f, -0.5f, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    // Seen from the front (looking along +z) u should run left to right.
    for (auto& v : m->vertices) v.uv.x = v.position.x + 0.5f;
    return Finish(m, "Quad");
}

std::shared_ptr<Mesh> Mesh::Plane(int subdivisions) {
    auto m = std::make_shared<Mesh>();
    // Zero or negative subdivisions become 1, which also keeps the divisions by n valid. With 10
    // there are 121 vertices and 600 indices.
    const int n = std::max(1, subdivisions);
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) {
            float u = static_cast<float>(c) / n, v = static_cast<float>(r) / n;
            m->vertices.push_back(
                {Vec3(-5.0f + 10.0f * u, 0, -5.0f + 10.0f * v), Vec3(0, 1, 0), Vec2(u, v)});
        }
    // Columns run along +x and rows along +z, whose cross product points down, so the flipped
    // order is the one that faces up.
    GridIndices(*m, 0, n, n, true);
    return Finish(m, "Plane");
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube:
            return Cube();
        case PrimitiveType::Sphere:
            return Sphere();
        case PrimitiveType::Capsule:
            return Capsule();
        case PrimitiveType::Cylinder:
            return Cylinder();
        case PrimitiveType::Quad:
            return Quad();
        case PrimitiveType::Plane:
            return Plane();
    }
    // Reached only by a value outside the enumeration, which gets a cube instead of a null
    // pointer.
    return Cube();
}

// Built on first request and kept until the program ends. Everyone gets the same mesh, so a change
// to it shows everywhere; CreatePrimitive gives one that can be edited alone. The enumeration's
// value is the cache index and must stay below 6.
const std::shared_ptr<Mesh>& Mesh::Shared(PrimitiveType type) {
    static std::shared_ptr<Mesh> cache[6];
    auto& slot = cache[static_cast<int>(type)];
    if (!slot) slot = CreatePrimitive(type);
    return slot;
}

namespace render {
// Swapping empties the list, so each id is handed out once and a second call right after returns
// nothing.
std::vector<uint64_t> TakeDestroyedMeshIds() {
    std::vector<uint64_t> out;
    out.swap(g_destroyed);
    return out;
}
}  // namespace render

}  // namespace eng
