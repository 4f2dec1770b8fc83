// A multiplier gate: a label such as "x3" or "-200" and the rule that turns an amount into a
// new one; a negative gate is dressed in two other materials.
#pragma once

#include <memory>
#include <string>

#include "core/Engine.h"

namespace eng {
class Material;
namespace ui {
class Text3D;
}
}  // namespace eng

enum class MULTIPLIER_VALUE : int32_t {
    ADD_100 = 0, ADD_200 = 1, ADD_400 = 2, ADD_500 = 3,
    MIN_100 = 4, MIN_200 = 5, MIN_400 = 6, MIN_500 = 7,
    MUL_2 = 8, MUL_3 = 9, MUL_4 = 10, MUL_5 = 11,
    DIV_2 = 12, DIV_3 = 13, DIV_4 = 14, DIV_5 = 15,
};

class Multiplier : public eng::Component {
public:
    MULTIPLIER_VALUE value = MULTIPLIER_VALUE::ADD_100;
    /// Dress the gate in the negative materials (independent of value).
    bool negative = false;
    /// Replaces material slot 1 when negative.
    std::shared_ptr<eng::Material> negMaterialInside;
    /// Replaces material slot 0 when negative.
    std::shared_ptr<eng::Material> negMaterialOutside;
    /// The text on the child "Text"; found when first enabled.
    eng::Ref<eng::ui::Text3D> text;

    void OnFirstEnable() override;
    /// The gate's label: "$100", "-200", "x3"; empty for the division rules and unknown values.
    std::string GetText() const;
    /// The rule applied to an amount; subtractions stop at 0; 0 for division and unknown values.
    int CalcValue(int input) const;
};
