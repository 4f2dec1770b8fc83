/*
 * Maps a gate value to one rule of label, operator and amount, which both the shown text and the
 * arithmetic read, so the two stay in step. First enable writes the label and swaps the materials
 * of a negative gate. CalcValue depends on value alone and works before that has run.
 */
#include "collectibles/Multiplier.h"

#include <limits>
#include <stdexcept>

#include "render/MeshRenderer.h"
#include "ui/Text3D.h"

namespace {

struct Rule {
    const char* label;
    char op;  // '+', '-', '*', or 0 for none
    int amount;
};

Rule RuleOf(MULTIPLIER_VALUE v) {
    switch (v) {
        case MULTIPLIER_VALUE::ADD_100: return {"$100", '+', 100};
        case MULTIPLIER_VALUE::ADD_200: return {"$200", '+', 200};
        case MULTIPLIER_VALUE::ADD_400: return {"$400", '+', 400};
        case MULTIPLIER_VALUE::ADD_500: return {"$500", '+', 500};
        case MULTIPLIER_VALUE::MIN_100: return {"-100", '-', 100};
        case MULTIPLIER_VALUE::MIN_200: return {"-200", '-', 200};
        case MULTIPLIER_VALUE::MIN_400: return {"-400", '-', 400};
        case MULTIPLIER_VALUE::MIN_500: return {"-500", '-', 500};
        case MULTIPLIER_VALUE::MUL_2: return {"x2", '*', 2};
        case MULTIPLIER_VALUE::MUL_3: return {"x3", '*', 3};
        case MULTIPLIER_VALUE::MUL_4: return {"x4", '*', 4};
        case MULTIPLIER_VALUE::MUL_5: return {"x5", '*', 5};
        default: return {"", 0, 0};
    }
}

// Clamps instead of wrapping: 1,500,000,000 through x2 is 3,000,000,000 in 64 bits and comes out
// as 2,147,483,647.
int Saturate(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

std::string Multiplier::GetText() const { return RuleOf(value).label; }

int Multiplier::CalcValue(int input) const {
    Rule r = RuleOf(value);
    switch (r.op) {
        case '+': return Saturate(static_cast<int64_t>(input) + r.amount);
        case '-': {
            // In 64 bits: near the lowest int the difference would wrap round to a large one.
            const int64_t left = static_cast<int64_t>(input) - r.amount;
            // For -200, an input of 150 leaves -50 and gives 0, while 500 gives 300. The result
            // never exceeds the input, so the cast needs no upper clamp.
            return left < 0 ? 0 : static_cast<int>(left);
        }
        case '*': return Saturate(static_cast<int64_t>(input) * r.amount);
        default: return 0;
    }
}

void Multiplier::OnFirstEnable() {
    eng::Transform* child = transform().Find("Text");
    if (!child) throw std::runtime_error("missing child Text");
    text = child->gameObject().GetComponent<eng::ui::Text3D>();
    text->SetText(GetText());
    if (negative) {
        eng::MeshRenderer* renderer = GetComponent<eng::MeshRenderer>();
        if (!renderer) throw std::runtime_error("missing MeshRenderer");
        std::vector<std::shared_ptr<eng::Material>> list = renderer->sharedMaterials;
        // A renderer with fewer than two slots grows to two so both writes are in range; slots
        // past the second keep their materials.
        if (list.size() < 2) list.resize(2);
        list[1] = negMaterialInside;
        list[0] = negMaterialOutside;
        renderer->SetMaterials(std::move(list));
    }
}
