/*
 * Dresses the item once, when first enabled, so later changes to value or colorPair do not show by
 * themselves.
 */
#include "collectibles/Collectible.h"

#include <string>

#include "util/Need.h"
#include "render/MeshRenderer.h"
#include "ui/Text3D.h"

using util::Need;

void Collectible::OnFirstEnable() {
    // Found by position, not by name: the label has to stay child 0.
    eng::Transform& label = Need(transform().GetChild(0), "first child");
    Need(label.gameObject().GetComponent<eng::ui::Text3D>(), "Text3D on the first child")
        .SetText(std::to_string(value));
    // Its own instance: collectibles sharing a material keep their own colours.
    eng::Material& material = Need(GetComponent<eng::MeshRenderer>(), "MeshRenderer").material();
    material.color = colorPair.color;
    material.SetColor("_EmissionColor", colorPair.emission);
}
