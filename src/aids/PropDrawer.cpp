/*
 * Gathers one matrix per active direct child each frame and draws a single shared mesh at all of
 * them as instances. A static batch found through the parent lookup is offered the set first; the
 * direct draw runs only if there is none or it declines. The matrix list is scratch, emptied again
 * on both paths.
 */
#include "aids/PropDrawer.h"

#include "aids/PropMatrix.h"
#include "core/Transform.h"
#include "render/Graphics.h"
#include "render/StaticBatch.h"
#include "util/Need.h"

void PropDrawer::Update(float) {
    if (!eng::render::FramesAreDrawn()) return;  // nothing is drawn headless
    const eng::Transform& self = transform();
    int active = 0;
    // Counted first so the list has the exact size; the fill below must use the same test or it
    // would write past the end.
    for (const eng::Transform* child : self.children()) active += child->gameObject().activeSelf();
    matrices.resize(static_cast<size_t>(active));
    size_t next = 0;
    for (const eng::Transform* child : self.children())
        if (child->gameObject().activeSelf()) matrices[next++] = aids::PropMatrix(*child);
    const eng::MeshFilter& filter = util::Need(meshFilter.get(), "meshFilter");
    const eng::Mesh& mesh = util::Need(filter.sharedMesh.get(), "meshFilter mesh");
    // Props that never move are drawn with the rest of the static batch they stand in.
    auto* batch = gameObject().GetComponentInParent<eng::StaticBatch>();
    if (batch && batch->Offer(*this, filter.sharedMesh, {&meshMaterial, 1}, matrices.data(),
                              matrices.size(), true)) {
        matrices.clear();
        return;
    }
    eng::render::DrawMeshInstanced(mesh, 0, util::Need(meshMaterial.get(), "meshMaterial"),
                                   matrices.data(), matrices.size(), true);
    matrices.clear();
}
