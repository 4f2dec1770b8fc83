// Builds a staircase of bonus steps, labelled x1, x2, ... from the bottom up, when first enabled.
#pragma once

#include "content/Gradient.h"
#include "core/Engine.h"

class BonusStep;

class BonusSection : public eng::Component {
public:
    /// Template of one step.
    eng::Ref<BonusStep> stepPrefab;
    /// Only z is used: how far each step lies from the previous one along local z.
    eng::Vec3 stepDims{3, 1, 1};
    int numSteps = 10;
    /// How much higher each step lies than the previous one.
    float stepHeight = 5;
    /// Local position of the first step.
    eng::Vec3 initialOffset{0, 0, 0};
    /// Step colours from bottom to top.
    eng::Gradient gradient;

    void OnFirstEnable() override;
    void InstantiateStep(const eng::Vec3& position, int index, const eng::Color& color);
};
