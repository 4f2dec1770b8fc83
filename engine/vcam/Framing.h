// Screen framing: the lens that keeps a designed width in view on any screen, and where a camera
// must stand so that chosen boxes of the world lie inside a safe area of its screen.
//
// Viewport fractions: (0,0) lower left, (1,1) upper right. The camera looks along its own +z.
#pragma once

#include <vector>

#include "core/Math.h"

namespace eng::vcam {

/// A part of the screen, viewport fractions.
struct SafeArea {
    float left = 0.0f, bottom = 0.0f, right = 1.0f, top = 1.0f;
};

/// A world-space axis-aligned box a camera keeps in its safe area.
struct FramingBox {
    Vec3 min{0.0f}, max{0.0f};
    /// Lower numbers matter more: when not every box fits, the highest priority number is let
    /// go first.
    int priority = 0;
    /// Kept in view however fast it moves: after the damping the camera moves at once when a
    /// hard box would leave the safe area.
    bool hard = false;
    /// Room kept between this box and the safe area's edges, viewport fractions: what moves
    /// fast, or is followed with damping, keeps inside the area while the camera catches up.
    float inset = 0.0f;
    /// The camera may back off to fit this box; otherwise it only slides for it, and lets it
    /// go when sliding is not enough.
    bool backOff = true;
};

/// The vertical field of view (degrees) that shows `fieldOfView` vertically on screens of
/// aspect (width / height) `fitAspect` or wider, and on narrower screens widens to keep the
/// horizontal field of a `fitAspect` screen. fitAspect <= 0 keeps the vertical field as it is.
float FitFieldOfView(float fieldOfView, float fitAspect, float aspect);

/// The camera's orientation and lens, as the framing sees them.
struct FramingLens {
    Quat orientation{1, 0, 0, 0};
    float fieldOfView = 60.0f;  ///< vertical, degrees
    float aspect = 9.0f / 16.0f;
};

/// The camera position nearest to `goal` from which every box lies inside `area`: the camera
/// slides in its own x-y plane and, when the boxes cannot all fit from there, backs off along
/// its -z by as little as needed (for the boxes that allow it), at most `maxBackOff` world
/// units. When even that is not enough, the boxes of the highest priority number are let go,
/// one priority at a time; of what is left, the camera shows the middle of what cannot fit.
Vec3 FramePosition(const Vec3& goal, const FramingLens& lens, const SafeArea& area,
                   const std::vector<FramingBox>& boxes, float maxBackOff);

/// True when every corner of the box lies in front of a camera at `position` and inside `area`
/// (less the box's inset).
bool BoxInArea(const Vec3& position, const FramingLens& lens, const SafeArea& area,
               const FramingBox& box);

}  // namespace eng::vcam
