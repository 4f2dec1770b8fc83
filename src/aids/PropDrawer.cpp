/*
 * Counts the active children to size the matrix array, fills it in a second pass and submits it in
 * one instanced draw.
 */
#include "aids/PropDrawer.h"

#include "aids/PropMatrix.h"
#include "core/Transform.h"
#include "render/Graphics.h"
#include "util/Need.h"

void PropDrawer::Update(float) {
    const eng::Transform& self = transform();
    int active = 0;
    for (const eng::Transform* child : self.children()) active += child->gameObject().activeSelf();
    matrices.resize(static_cast<size_t>(active));
    // Advances for active children only: with children on, off, on, the matrices land at 0 and 1
    // without a gap.
    size_t next = 0;
    for (const eng::Transform* child : self.children())
        if (child->gameObject().activeSelf()) matrices[next++] = aids::PropMatrix(*child);
    const eng::Mesh& mesh = util::Need(util::Need(meshFilter.get(), "meshFilter").sharedMesh.get(),
                                       "meshFilter mesh");
    eng::render::DrawMeshInstanced(mesh, 0, util::Need(meshMaterial.get(), "meshMaterial"),
                                   matrices.data(), matrices.size(), true);
    matrices.clear();
}
