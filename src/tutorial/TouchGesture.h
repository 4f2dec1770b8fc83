// The on-screen tap prompt: a fingertip with a dot riding on it and an instruction line. The
// first tap anywhere switches the prompt off and fades the line out.
#pragma once

#include "core/Engine.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

class TouchGesture : public eng::Component {
public:
    /// The dot that marks the touch point.
    eng::Ref<eng::ui::Image> touchDot;
    /// The instruction line (under the same parent, so it fades with it).
    eng::Ref<eng::ui::Text> text;
    /// The child "Tip", found when first enabled: the animated fingertip the dot follows.
    eng::Ref<eng::Transform> tip;

    void OnFirstEnable() override;
    void LateUpdate(float dt) override;

    void OnHoldToShootTouchStarted();
    void OnHoldToShootTouchRemoved();
    void OnTouchStarted() {}
    void OnTouchRemoved() {}

private:
    void OnPointerDown(eng::Vec2 position);
};
