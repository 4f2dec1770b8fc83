// MeshFilter: which mesh an object shows (drawn by its MeshRenderer).
#pragma once

#include <memory>

#include "core/Component.h"
#include "render/Mesh.h"

namespace eng {

class MeshFilter : public Component {
  public:
    /// Shared with every other filter showing it; copies of the object share it too.
    std::shared_ptr<Mesh> sharedMesh;
};

}  // namespace eng
