// MeshRenderer: draws its object's MeshFilter mesh, sub-mesh i with material slot i.
//
// Slots hold shared materials. material()/materials() give this renderer its own copies (made
// on first request and kept), so changing them leaves every other object alone.
#pragma once

#include <memory>
#include <vector>

#include "core/Component.h"
#include "render/Material.h"

namespace eng {
class StaticBatch;
namespace render {
class Renderer;
namespace detail {
struct PartPlan;
}
}  // namespace render

class MeshRenderer : public Component {
  public:
    MeshRenderer();
    /// A copy shares the original's materials and makes its own instances when asked.
    MeshRenderer(const MeshRenderer& other);
    ~MeshRenderer() override;

    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    /// Slot 0 as shared (nullptr when there is none).
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    /// This renderer's own copy of slot 0, made on the first request. Throws when there is
    /// no material.
    Material& material();
    /// Own copies of every slot (made on the first request); changes go to this renderer only.
    const std::vector<std::shared_ptr<Material>>& materials();
    /// Replaces every slot; instances made earlier are dropped.
    void SetMaterials(std::vector<std::shared_ptr<Material>> list);

    /// Drawn as part of a StaticBatch (render/StaticBatch.h), not on its own.
    bool staticBatched() const { return staticBatched_; }

  private:
    friend class render::Renderer;
    friend class StaticBatch;
    std::vector<bool> instanced_;
    // How the renderer draws its parts, remade when its mesh or material slots change.
    std::unique_ptr<render::detail::PartPlan> parts_;
    bool staticBatched_ = false;
};

}  // namespace eng
