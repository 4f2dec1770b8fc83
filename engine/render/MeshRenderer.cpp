// Per-object material instances.
#include "render/MeshRenderer.h"

#include "core/GameObject.h"
#include "core/Handle.h"
#include "render/detail/MergedParts.h"

namespace eng {

// Gives a renderer its own materials on demand. The slot list is what gets drawn, and a parallel
// list of flags marks the slots that already hold a clone. Asking for a material clones the shared
// one into its slot once; assigning slots through the setters clears their flags, so the next
// request clones again.
MeshRenderer::MeshRenderer() = default;

// The flags are left out, so a copy starts with none set: it shares even the original's clones
// until it is asked for its own.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Component(o),
      sharedMaterials(o.sharedMaterials),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows) {}

MeshRenderer::~MeshRenderer() = default;

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
    if (!instanced_.empty()) instanced_[0] = false;
}

Material& MeshRenderer::material() {
    if (sharedMaterials.empty() || !sharedMaterials[0])
        throw MissingReference("MeshRenderer on '" + gameObject().Path() + "' has no material");
    // The slot list is public and may have grown since the last request; flags added here start
    // false.
    if (instanced_.size() < sharedMaterials.size()) instanced_.resize(sharedMaterials.size());
    if (!instanced_[0]) {
        sharedMaterials[0] = sharedMaterials[0]->Clone();
        instanced_[0] = true;
    }
    return *sharedMaterials[0];
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    if (instanced_.size() < sharedMaterials.size()) instanced_.resize(sharedMaterials.size());
    for (size_t i = 0; i < sharedMaterials.size(); ++i)
        if (!instanced_[i] && sharedMaterials[i]) {
            sharedMaterials[i] = sharedMaterials[i]->Clone();
            instanced_[i] = true;
        }
    return sharedMaterials;
}

void MeshRenderer::SetMaterials(std::vector<std::shared_ptr<Material>> list) {
    sharedMaterials = std::move(list);
    instanced_.assign(sharedMaterials.size(), false);
}

}  // namespace eng
