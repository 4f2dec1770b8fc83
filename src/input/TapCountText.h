// Shows a tap counter's count on a text (the input playground's readout).
#pragma once

#include "core/Engine.h"

namespace eng::ui {
class Text;
}
class TapController;

class TapCountText : public eng::Component {
  public:
    eng::Ref<TapController> tapController;
    eng::Ref<eng::ui::Text> text;

    void Update(float dt) override;
};
