// One sub-goal mark of the level bar: hidden as authored, then active (a ring), then completed
// (its own colour, a coloured shadow and a tick that springs into place from six times its size).
#pragma once

#include "core/Engine.h"

namespace eng::ui {
class Image;
}

class SubgoalCircle : public eng::Component {
  public:
    /// Shown once the sub-goal is completed.
    eng::Ref<eng::ui::Image> tickImage;
    /// Shown while this is the sub-goal to reach.
    eng::Ref<eng::ui::Image> activeImage;
    /// The colour of the circle's own image once completed.
    eng::Color defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// Kept for scenes; nothing reads it.
    bool changeShadowColor = false;
    /// The colour of the circle's shadow once completed.
    eng::Color completedShadowColor{0.0f, 0.0f, 0.0f, 0.5f};
    /// Kept for scenes; nothing reads it.
    eng::Color uncompleteShadowColor{0.0f, 0.0f, 0.0f, 0.5f};

    /// Hides the tick and shows the active ring.
    void SetActive();
    /// Hides the ring and shows the tick, springing it from scale 6 to 0.5 over 0.7 s when
    /// `animate`; colours the circle and its shadow as completed either way.
    void SetCompleted(bool animate);

  private:
    void OnStartTween();
    void OnCompleteTween();
};
