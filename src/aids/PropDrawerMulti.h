// PropDrawerMulti: draws a mesh of several sub-meshes (one material each) at every child of its
// object, active or not, in one instanced draw call per material per frame, so hundreds or
// thousands of props cost a handful of calls. The children only mark placements (world
// position, world rotation, local scale).
//
// The placement array is made once, when first enabled, with one entry per child: children
// added later than that are not drawn (a warning says so once); fewer children draw fewer.
#pragma once

#include <memory>
#include <vector>

#include "core/Engine.h"
#include "core/Handle.h"
#include "render/Material.h"
#include "render/MeshFilter.h"

class PropDrawerMulti : public eng::Component {
  public:
    /// The prop's template, for authoring; the drawer does not read it.
    eng::Ref<eng::GameObject> prefab;
    /// Its shared mesh is drawn.
    eng::Ref<eng::MeshFilter> meshFilter;
    /// Element i draws sub-mesh i: one draw call per element.
    std::vector<std::shared_ptr<eng::Material>> meshMaterials;
    /// One placement per child (as counted when first enabled), rewritten every frame.
    std::vector<eng::Mat4> matrices;
    /// Set once `matrices` exists; nothing is drawn before.
    bool canDraw = false;
    /// Kept for scene files; the drawer does not read it.
    bool updateBlocks = false;

    void OnFirstEnable() override;
    void Update(float dt) override;

  private:
    bool warnedOverflow_ = false;
};
