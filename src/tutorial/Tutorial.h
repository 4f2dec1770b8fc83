// One step-by-step tap tutorial: over each target in turn it shows a touch-gesture prompt on the
// HUD and a circle marker in the world; a tap on that target hides both, and one second later
// they show over the next target. It only watches the input hub's taps, never consumes them.
#pragma once

#include <vector>

#include "core/Engine.h"

namespace eng::ui {
class RectTransform;
}
class Stickable;

class Tutorial : public eng::Component {
public:
    /// The targets in the order the player is to tap them; each carries a collider (on itself,
    /// or on the rigid body it belongs to) so the tap's sphere cast can hit it.
    std::vector<eng::Ref<eng::Transform>> points;
    /// The HUD prompt: a UI element with a canvas group, a direct child of the canvas (its local
    /// position is in canvas units from the canvas centre).
    eng::Ref<eng::Transform> touchGesture;
    /// The circle marker in the world.
    eng::Ref<eng::Transform> touchCircle;
    /// The canvas holding the gesture; its size maps viewport to canvas positions.
    eng::Ref<eng::ui::RectTransform> canvasRectTransform;
    /// Index into points of the current target.
    int currentIndex = 0;
    /// False: the marker goes below the target at the fixed height (a course on the ground).
    /// True: on the target itself, for courses that climb, where the ground is out of sight.
    bool circleOnTarget = false;
    /// True: before each prompt (after the wait that follows a correct tap) the tutorial also waits
    /// until the player hangs on a piece with its alignment done, so it never asks for a tap that
    /// could not launch the player, or would launch it askew; it then shows the point after the
    /// one the player hangs on, and when the hop fell short of the tapped target, that one again.
    bool waitForPlayer = false;

    /// World height of the circle marker below a target.
    static constexpr float kCircleHeight = 0.5f;
    /// Radius of the sphere cast from the camera through the tap (world units).
    static constexpr float kTapRadius = 0.3f;
    /// Seconds between a correct tap and the next target's prompt.
    static constexpr float kNextStepDelay = 1.0f;

    void OnFirstEnable() override;
    /// Once the level is over (finished or failed) the prompt leaves the screen.
    void Update(float dt) override;

    /// Fade the gesture's canvas group in (out) over 0.5 s; the object switches on (off) at the
    /// fade's first update, so it vanishes at once and fades in from wherever its alpha is.
    void ShowTouchGesture();
    void HideTouchGesture();
    void ShowTouchCircle();
    void HideTouchCircle();
    /// Puts the gesture over a world point as the main camera sees it now (local depth 1). It is
    /// placed once per target and does not follow the camera afterwards.
    void PlaceTapGesture(const eng::Vec3& position);
    /// True when the position is the current target's world position (squared distance < 1e-10).
    bool CheckTarget(const eng::Vec3& position) const;

    /// A target is shown and waits for its tap (false during the wait after a tap, and at the end).
    bool showing() const { return showing_; }
    /// The last target has been tapped; nothing shows any more.
    bool finished() const { return finished_; }
    /// The current target, or nullptr when there are no points.
    eng::Transform* currentTarget() const;

private:
    void OnPointerDown(eng::Vec2 position);
    /// Places the gesture and the marker over the current target and shows both.
    void ShowCurrentTarget();
    eng::Vec3 CirclePosition(const eng::Vec3& target) const;
    eng::Routine ShowFirstTarget();
    eng::Routine NextStep();
    /// The level is over (or has no player), or its player hangs on a piece, aligned.
    static bool PlayerSettled();
    /// The index to show once the player has settled: the target after the piece it hangs on.
    int NextFromPlayer() const;
    /// After a launch that was not a tap on the target: shows the next target once the player
    /// has settled again.
    eng::Routine FollowPlayer();

    bool showing_ = false;
    bool finished_ = false;
    /// The piece the player hangs on when the level opens (not a target).
    eng::Ref<Stickable> startPiece_;
};
