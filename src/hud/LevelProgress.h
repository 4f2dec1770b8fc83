// Drives the HUD's level bar from the ragdoll: the bar shows the fraction of the course's
// length the ragdoll has come, never going back, and completes the sub-goal marks at fixed
// fractions once the ragdoll has caught a piece past them (a flight past a mark that falls back
// ticks nothing; the fill waits at the mark until then).
//
// The course is what the level template lists under its child "Course" (the whole level when
// there is none): every object with a Stickable, in the order the template lists them (the
// start piece first), then the first object on the layer "Finish". Its path is the polyline
// through their positions. The ragdoll has come as far as the last piece it stuck to, plus how
// far its body is along the straight line from that piece to the next one; the finish counts
// as the whole course. In a level of several ragdolls taking turns, the furthest piece any of
// them has stuck to counts, and the body measured is the one whose turn it is.
#pragma once

#include <vector>

#include "core/Engine.h"

class GameController;
class LevelBar;
class PlayerController;

class LevelProgress : public eng::Component {
  public:
    /// The bar to fill; its marks 0, 1, ... sit at subgoalFractions along it.
    eng::Ref<LevelBar> levelBar;
    /// Fractions of the course (0 to 1, increasing) at which the marks sit and complete.
    std::vector<float> subgoalFractions{0.25f, 0.5f, 0.75f};
    /// The fraction of the course the ragdoll has come so far (up to the next mark not yet
    /// completed).
    float progress = 0.0f;
    /// The fraction at which the furthest piece the ragdoll has caught stands (1 once won):
    /// how far it has come for good.
    float kept = 0.0f;
    /// Marks completed so far.
    int subgoalsPassed = 0;

    /// The fraction of the polyline through `points` (its length) reached at the point of
    /// segment `segment` (points[segment] to points[segment + 1]) nearest to `position`.
    /// 0 for a path without length.
    static float PathFraction(const std::vector<eng::Vec3>& points, int segment,
                              const eng::Vec3& position);

    void OnFirstEnable() override;
    void Update(float dt) override;

  private:
    void PlaceMarks();
    float Measure();

    std::vector<eng::Ref<eng::Transform>> course_;  // the pieces in order, the finish last
    std::vector<eng::Vec3> points_;
    std::vector<eng::Ref<PlayerController>> players_;
    eng::Ref<GameController> gameController_;
    int reached_ = 0;  // index in course_ of the furthest piece stuck to
};
