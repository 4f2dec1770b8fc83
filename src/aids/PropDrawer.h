// PropDrawer: draws one single-material mesh at every active child of its object, in one
// instanced draw call per frame. The children only mark placements (world position, world
// rotation, local scale); their own renderers, if any, are left alone.
#pragma once

#include <memory>
#include <vector>

#include "core/Engine.h"
#include "core/Handle.h"
#include "render/Material.h"
#include "render/MeshFilter.h"

class PropDrawer : public eng::Component {
  public:
    /// The prop's template, for authoring; the drawer does not read it.
    eng::Ref<eng::GameObject> prefab;
    /// Its shared mesh is drawn (sub-mesh 0).
    eng::Ref<eng::MeshFilter> meshFilter;
    std::shared_ptr<eng::Material> meshMaterial;
    /// This frame's placements, one per active child in child order. Rebuilt every frame and
    /// emptied after the draw (its memory is kept, so steady frames allocate nothing).
    std::vector<eng::Mat4> matrices;

    void Update(float dt) override;
};
