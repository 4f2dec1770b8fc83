/*
 * Clones the step template numSteps times under this object, giving each copy its place, index and
 * colour.
 */
#include "collectibles/BonusSection.h"

#include <stdexcept>

#include "collectibles/BonusStep.h"

void BonusSection::OnFirstEnable() {
    // Also guards the division below against zero.
    if (numSteps <= 0) return;
    const float r = 1.0f / static_cast<float>(numSteps);
    for (int i = 0; i < numSteps; ++i) {
        // Ten steps sample the gradient at 0, 0.1 and so on up to 0.9; its end at 1 is not
        // reached.
        eng::Color color = gradient.Evaluate(static_cast<float>(i) * r);
        eng::Vec3 position(initialOffset.x, initialOffset.y + stepHeight * static_cast<float>(i),
                           initialOffset.z + stepDims.z * static_cast<float>(i));
        InstantiateStep(position, i, color);
    }
}

void BonusSection::InstantiateStep(const eng::Vec3& position, int index, const eng::Color& color) {
    BonusStep* prefab = stepPrefab.get();
    if (!prefab) throw std::runtime_error("missing stepPrefab");
    eng::GameObject& copy = eng::Instantiate(prefab->gameObject(), &transform());
    copy.transform().SetLocalPosition(position);
    // SetData throws without a material, so the copy's OnCreate must have run by now.
    copy.GetComponent<BonusStep>()->SetData(index, color);
}
