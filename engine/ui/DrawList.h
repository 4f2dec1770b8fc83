// DrawList: the triangles of a frame's user interface, batched by texture in drawing order.
// Graphics fill one in their local space; the UI system appends them, transformed to screen
// pixels, to the frame's list and submits it to the renderer's 2D pass.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "render/Draw2D.h"

namespace eng::ui {

struct DrawBatch {
    render::TextureId texture = render::kWhiteTexture;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class DrawList {
  public:
    std::vector<render::Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawBatch> batches;

    /// Empties the list, keeping its memory.
    void Clear();
    bool empty() const { return indices.empty(); }

    /// An axis-aligned quad from min to max with texture coordinates uvMin to uvMax.
    void AddQuad(render::TextureId tex, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Color& c);
    /// A convex polygon as a fan around its first point.
    void AddFan(render::TextureId tex, const Vec2* pts, const Vec2* uvs, int n, const Color& c);

    /// Appends `src`, each position mapped by m (after adding `offset` in src's space), each
    /// colour multiplied by `tint`; with `recolor` set every colour becomes `*recolor` (alpha
    /// still multiplied by the source alpha when `keepAlpha`).
    void Append(const DrawList& src, const Mat4& m, Vec2 offset, const Color& tint,
                const Color* recolor = nullptr, bool keepAlpha = true);

    /// Queues every batch on the renderer's 2D pass.
    void Submit() const;

  private:
    void Reserve(render::TextureId tex, uint32_t indexCount);
    mutable std::vector<uint32_t> scratch_;
};

}  // namespace eng::ui
