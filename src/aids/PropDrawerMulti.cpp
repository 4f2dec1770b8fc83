#include "aids/PropDrawerMulti.h"

#include <fmt/format.h>

#include <algorithm>

#include "aids/PropMatrix.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "render/Graphics.h"
#include "render/StaticBatch.h"
#include "util/Need.h"

void PropDrawerMulti::OnFirstEnable() {
    // Inactive children count as well, here and in Update.
    const auto& children = transform().children();
    matrices.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i) matrices[i] = aids::PropMatrix(*children[i]);
    canDraw = true;
}

void PropDrawerMulti::Update(float) {
    if (!canDraw) return;
    const auto& children = transform().children();
    // The array keeps the size it was made with: extra children are left out, not grown into.
    const size_t n = std::min(children.size(), matrices.size());
    if (children.size() > matrices.size() && !warnedOverflow_) {
        warnedOverflow_ = true;
        eng::log::Warning(fmt::format(
            "PropDrawerMulti on '{}' has {} children but was enabled with {}: the extra ones are "
            "not drawn",
            gameObject().Path(), children.size(), matrices.size()));
    }
    // Nothing is drawn headless: no matrices to make.
    if (!eng::render::FramesAreDrawn()) return;
    for (size_t i = 0; i < n; ++i) matrices[i] = aids::PropMatrix(*children[i]);
    if (n == 0) return;
    const eng::MeshFilter& filter = util::Need(meshFilter.get(), "meshFilter");
    const eng::Mesh& mesh = util::Need(filter.sharedMesh.get(), "meshFilter mesh");
    // Props that never move are drawn with the rest of the static batch they stand in.
    if (auto* batch = gameObject().GetComponentInParent<eng::StaticBatch>())
        if (batch->Offer(*this, filter.sharedMesh, meshMaterials, matrices.data(), n, true)) return;
    for (size_t i = 0; i < meshMaterials.size(); ++i)
        if (const eng::Material* m = meshMaterials[i].get())
            eng::render::DrawMeshInstanced(mesh, static_cast<int>(i), *m, matrices.data(), n, true);
}
