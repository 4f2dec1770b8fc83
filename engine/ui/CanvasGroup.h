// CanvasGroup: an alpha and interaction switches for an element and everything below it.
#pragma once

#include "core/Component.h"

namespace eng::ui {

class CanvasGroup : public Component {
  public:
    /// Multiplies the alpha of every graphic below (groups further up multiply in too).
    float alpha = 1.0f;
    /// False: buttons below are dimmed and ignore presses.
    bool interactable = true;
    /// False: elements below are not hit by the pointer; what lies under them is.
    bool blocksRaycasts = true;
    /// True: groups above this one are disregarded.
    bool ignoreParentGroups = false;

    float GetAlpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }
};

}  // namespace eng::ui
