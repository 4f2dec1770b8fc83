// Shadow: draws the graphic of the same object a second time, offset and in one colour,
// behind it.
#pragma once

#include "core/Component.h"
#include "core/Math.h"

namespace eng::ui {

class Shadow : public Component {
  public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    /// Offset in local units (x right, y up).
    Vec2 effectDistance{1.0f, -1.0f};
    /// The shadow's alpha follows the graphic's own alpha as well.
    bool useGraphicAlpha = true;
};

}  // namespace eng::ui
