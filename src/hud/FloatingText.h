// A world-space text that turns every frame to read squarely from the main camera.
#pragma once

#include <string>

#include "core/Engine.h"

namespace eng {
class Animator;
namespace ui {
class Text3D;
}
}  // namespace eng

class FloatingText : public eng::Component {
public:
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::ui::Text3D> text;

    void OnCreate() override;
    void Update(float dt) override;
    void SetText(const std::string& txt);
};
