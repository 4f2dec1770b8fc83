// The bonus staircase and the multiplier gates.
#include <gtest/gtest.h>

#include <climits>

#include "app/GameTypes.h"
#include "collectibles/BonusSection.h"
#include "content/Content.h"
#include "collectibles/BonusStep.h"
#include "collectibles/Multiplier.h"
#include "core/TestWorld.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "support/SourcePath.h"
#include "ui/Text3D.h"

using namespace eng;

namespace {

/// A step template in the template scene: a child "Step" with a renderer, two labels.
BonusStep& StepTemplate(Engine& e) {
    // While the template scene is the build scene, new objects land there and stay out of the
    // scene under test.
    e.SetBuildScene(&e.templateScene());
    GameObject& root = e.CreateObject("BonusStep", nullptr, nullptr);
    GameObject& step = e.CreateObject("Step", &root.transform(), nullptr);
    step.AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
    auto* front = e.CreateObject("Front", &root.transform(), nullptr).AddComponent<ui::Text3D>();
    auto* top = e.CreateObject("Top", &root.transform(), nullptr).AddComponent<ui::Text3D>();
    auto* bonus = root.AddComponent<BonusStep>();
    bonus->textFront = front;
    bonus->textTop = top;
    // Clears the build scene again, so that objects made later do not join the templates.
    e.SetBuildScene(nullptr);
    return *bonus;
}

}  // namespace

TEST(BonusSection, BuildsTenLabelledColouredStepsFromTheBottomUp) {
    TestWorld w;
    content::Install(w.engine(), mh::SourcePath("assets"));  // copies repoint their labels at their own texts
    app::RegisterGameTypes();
    BonusStep& tmpl = StepTemplate(w.engine());
    GameObject& sectionObject = w.Create("Bonus");
    auto* section = sectionObject.AddComponent<BonusSection>();
    section->stepPrefab = &tmpl;
    section->initialOffset = {1, 2, 3};
    // The two ends differ in red and blue, so the red part alone tells where along the gradient a
    // step was sampled.
    section->gradient.keys = {{0.0f, Color(1, 0, 0, 1)}, {1.0f, Color(0, 0, 1, 1)}};
    w.Step();
    // The test never sets the number of steps, so ten is the section's default.
    ASSERT_EQ(sectionObject.transform().childCount(), 10);
    for (int i = 0; i < 10; ++i) {
        Transform* t = sectionObject.transform().GetChild(i);
        auto* step = t->gameObject().GetComponent<BonusStep>();
        EXPECT_EQ(step->index, i);
        EXPECT_EQ(step->textFront->text, "x" + std::to_string(i + 1));
        EXPECT_EQ(step->textTop->text, "x" + std::to_string(i + 1));
        // Each step lies 5 higher and 1 further along z than the one before, counted from the
        // initial offset: step 3 is at y = 2 + 15 = 17 and z = 3 + 3 = 6.
        EXPECT_NEAR(t->localPosition().y, 2 + 5.0f * i, 1e-5f);
        EXPECT_NEAR(t->localPosition().z, 3 + 1.0f * i, 1e-5f);
        // The gradient is sampled at i / 10, not i / 9. The last step therefore still has red 0.1
        // and does not reach the blue end.
        EXPECT_NEAR(step->material->color.r, 1.0f - i / 10.0f, 1e-5f);
    }
    // The template's own material is untouched: each step colours its own instance.
    auto* templRenderer = tmpl.transform().Find("Step")->gameObject().GetComponent<MeshRenderer>();
    EXPECT_EQ(templRenderer->sharedMaterial()->color, Color(1.0f));
}

TEST(BonusSection, NoStepsForZero) {
    TestWorld w;
    BonusStep& tmpl = StepTemplate(w.engine());
    GameObject& sectionObject = w.Create("Bonus");
    auto* section = sectionObject.AddComponent<BonusSection>();
    // The prefab is set, so it is the count of zero alone that leaves the section empty.
    section->stepPrefab = &tmpl;
    section->numSteps = 0;
    w.Step();
    EXPECT_EQ(sectionObject.transform().childCount(), 0);
}

TEST(Multiplier, LabelsAndRules) {
    // The rows cover both ends of each kind of gate: 0 and 3 add, 4 and 7 subtract, 8 and 11
    // multiply. Subtraction stops at zero, so 300 - 500 gives 0 while 501 - 500 gives 1.
    // Multiplying keeps the sign and is held at either limit of int. Values without a label give
    // 0, whatever the 10 coming in.
    struct Case {
        int value;
        const char* label;
        int input, output;
    } cases[] = {
        {0, "$100", 0, 100},  {3, "$500", 7, 507},  {4, "-100", 50, 0},    {7, "-500", 300, 0},
        {7, "-500", 500, 0},  {7, "-500", 501, 1},  {8, "x2", 7, 14},      {11, "x5", 7, 35},
        {12, "", 10, 0},      {15, "", 10, 0},      {-1, "", 10, 0},       {16, "", 10, 0},
        // At the limits the rules hold the result instead of wrapping round.
        {4, "-100", INT_MIN, 0},              {7, "-500", INT_MIN + 100, 0},
        {0, "$100", INT_MAX, INT_MAX},        {11, "x5", INT_MAX / 2, INT_MAX},
        {11, "x5", INT_MIN / 2, INT_MIN},
    };
    TestWorld w;
    auto* gate = w.Create("Gate").AddComponent<Multiplier>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The cast lets a gate hold numbers outside the labelled range, such as -1 and 16, which
        // must give an empty label and 0 too.
        gate->value = static_cast<MULTIPLIER_VALUE>(c.value);
        EXPECT_EQ(gate->GetText(), c.label);
        EXPECT_EQ(gate->CalcValue(c.input), c.output);
    }
}

TEST(Multiplier, ShowsItsLabelAndNegativeGatesSwapMaterials) {
    // Both runs expect the same "x3" label: the flag changes the look of the gate and leaves its
    // rule alone.
    for (bool negative : {false, true}) {
        SCOPED_TRACE(negative);
        TestWorld w;
        GameObject& gateObject = w.Create("Gate");
        auto outside = std::make_shared<Material>(), inside = std::make_shared<Material>();
        auto a = std::make_shared<Material>(), b = std::make_shared<Material>();
        auto* renderer = gateObject.AddComponent<MeshRenderer>();
        // The order of the slots matters: the first takes the outside material and the second the
        // inside one.
        renderer->sharedMaterials = {a, b};
        auto* label = w.Create("Text", &gateObject.transform()).AddComponent<ui::Text3D>();
        auto* gate = gateObject.AddComponent<Multiplier>();
        gate->value = MULTIPLIER_VALUE::MUL_3;
        gate->negative = negative;
        gate->negMaterialOutside = outside;
        gate->negMaterialInside = inside;
        w.Step();
        EXPECT_EQ(label->text, "x3");
        // Pointers are compared, not colours, so the gate must put in the very material it was
        // given, not a copy of it.
        EXPECT_EQ(renderer->sharedMaterials[0], negative ? outside : a);
        EXPECT_EQ(renderer->sharedMaterials[1], negative ? inside : b);
    }
}
