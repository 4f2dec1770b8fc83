// DrawList: batching of UI triangles by texture.
#include "ui/DrawList.h"

#include <algorithm>

namespace eng::ui {

// Collects triangles in shared vertex and index arrays, with batches marking runs of indices that
// use one texture. AddQuad, AddFan and Append all call Reserve before pushing indices, because it
// takes the batch's start from the current index count. Indices are absolute positions in vertices
// until Submit rebases them for each batch.
void DrawList::Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
}

void DrawList::Reserve(render::TextureId tex, uint32_t indexCount) {
    // Only the last batch can grow, which preserves drawing order: textures A, B, A make three
    // batches.
    if (batches.empty() || batches.back().texture != tex)
        batches.push_back({tex, static_cast<uint32_t>(indices.size()), 0});
    batches.back().indexCount += indexCount;
}

void DrawList::AddQuad(render::TextureId tex, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax,
                       const Color& c) {
    Reserve(tex, 6);
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back({{min.x, min.y}, {uvMin.x, uvMin.y}, c});
    vertices.push_back({{min.x, max.y}, {uvMin.x, uvMax.y}, c});
    vertices.push_back({{max.x, max.y}, {uvMax.x, uvMax.y}, c});
    vertices.push_back({{max.x, min.y}, {uvMax.x, uvMin.y}, c});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

void DrawList::AddFan(render::TextureId tex, const Vec2* pts, const Vec2* uvs, int n,
                      const Color& c) {
    if (n < 3) return;
    // A fan of n points has n - 2 triangles, so 5 points need 9 indices.
    Reserve(tex, static_cast<uint32_t>(3 * (n - 2)));
    auto base = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i < n; ++i) vertices.push_back({pts[i], uvs[i], c});
    for (int i = 1; i + 1 < n; ++i) {
        indices.push_back(base);
        indices.push_back(base + static_cast<uint32_t>(i));
        indices.push_back(base + static_cast<uint32_t>(i + 1));
    }
}

void DrawList::Append(const DrawList& src, const Mat4& m, Vec2 offset, const Color& tint,
                      const Color* recolor, bool keepAlpha) {
    // Source indices count from zero in src, so they are shifted by the number of vertices already
    // here.
    auto base = static_cast<uint32_t>(vertices.size());
    for (const render::Vertex2D& v : src.vertices) {
        Vec4 p = m * Vec4(v.position + offset, 0.0f, 1.0f);
        Color c = v.color;
        if (recolor) c = Color(Vec3(*recolor), recolor->a * (keepAlpha ? v.color.a : 1.0f));
        vertices.push_back({Vec2(p), v.uv, c * tint});
    }
    for (const DrawBatch& b : src.batches) {
        // The first source batch joins the last one here when their textures match.
        Reserve(b.texture, b.indexCount);
        for (uint32_t i = 0; i < b.indexCount; ++i)
            indices.push_back(base + src.indices[b.firstIndex + i]);
    }
}

void DrawList::Submit() const {
    // Each batch sends only the vertices it uses (the renderer copies what it is given).
    for (const DrawBatch& b : batches) {
        if (b.indexCount == 0) continue;
        uint32_t lo = UINT32_MAX, hi = 0;
        for (uint32_t i = 0; i < b.indexCount; ++i) {
            lo = std::min(lo, indices[b.firstIndex + i]);
            hi = std::max(hi, indices[b.firstIndex + i]);
        }
        scratch_.resize(b.indexCount);
        // Indices are made relative to the lowest vertex used: a quad on vertices 8 to 11 sends 4
        // vertices, with indices 0 to 3.
        for (uint32_t i = 0; i < b.indexCount; ++i) scratch_[i] = indices[b.firstIndex + i] - lo;
        render::Submit2D(vertices.data() + lo, hi - lo + 1, scratch_.data(), scratch_.size(),
                         b.texture);
    }
}

}  // namespace eng::ui
