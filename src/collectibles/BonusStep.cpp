#include "collectibles/BonusStep.h"

#include <stdexcept>

#include "render/MeshRenderer.h"
#include "ui/Text3D.h"

void BonusStep::OnCreate() {
    eng::Transform* step = transform().Find("Step");
    if (!step) throw std::runtime_error("missing child Step");
    eng::MeshRenderer* renderer = step->gameObject().GetComponent<eng::MeshRenderer>();
    if (!renderer) throw std::runtime_error("missing MeshRenderer on Step");
    material = &renderer->material();
}

void BonusStep::SetData(int newIndex, const eng::Color& color) {
    index = newIndex;
    if (!material) throw std::runtime_error("no step material");
    material->color = color;
    std::string label = "x" + std::to_string(static_cast<long long>(newIndex) + 1);
    textFront->SetText(label);
    textTop->SetText(label);
}
