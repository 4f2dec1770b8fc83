// A row of sub-level icons: as many shown as the level has sub-levels, the passed ones showing
// another picture.
#pragma once

#include <vector>

#include "core/Engine.h"

namespace eng::ui {
struct Sprite;
}

class SublevelCounter : public eng::Component {
  public:
    /// One icon (an object with an Image) per possible sub-level, in order.
    std::vector<eng::Ref<eng::GameObject>> sublevelIcons;
    /// The picture of a passed sub-level.
    const eng::ui::Sprite* passedSublevelSprite = nullptr;

    /// Shows icons 0 .. numSublevels - 1 and hides the others.
    void SetNumSublevels(int numSublevels);
    /// Icon `index` shows passedSublevelSprite.
    void UpdateSublevelCounter(int index);
};
