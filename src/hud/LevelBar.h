// The level bar of the HUD: a fill between the current and the next level number, with up to
// three sub-goal marks along it. Its operations are the contract; LevelProgress drives it in
// the game, scene events may drive it elsewhere.
#pragma once

#include <vector>

#include "core/Engine.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui
class SubgoalCircle;

class LevelBar : public eng::Component {
  public:
    /// The fill (a Filled image): its fill amount, 0 to 1, shows the progress.
    eng::Ref<eng::ui::Image> levelBarForeground;
    /// Kept for scenes; nothing reads it.
    eng::Ref<eng::ui::Image> levelBarBackground;
    /// The shown number of the current level.
    eng::Ref<eng::ui::Text> currentLevelText;
    /// The shown number of the next level.
    eng::Ref<eng::ui::Text> nextLevelText;
    /// The progress last set, 0 to 1.
    float currFillAmount = 0.0f;
    /// The marks along the bar, in order.
    std::vector<eng::Ref<SubgoalCircle>> subgoalCircles;

    void SetProgress(float progress);
    /// Shows currFillAmount on the fill.
    void UpdateFillAmount();
    /// `index` counts levels from 0: the texts show index + 1 and index + 2.
    void SetLevel(int index);
    /// Lays the marks out, without animation, for this many sub-goals already passed (0 to 2;
    /// other values change nothing but the fill shown).
    void SetSubgoals(int subgoals);
    /// Completes mark `index` with its animation; marks 0, 1 and 2 also move the fill to
    /// 0.33, 0.66 and 1.
    void SetSubgoalComplete(int index);
    void SetSubgoalActive(int index);

  private:
    SubgoalCircle& Mark(int index) const;
};
