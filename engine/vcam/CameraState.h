// CameraState: what one virtual camera's pipeline produces in a frame, and how two states blend.
#pragma once

#include "core/Math.h"

namespace eng::vcam {

/// The stages of a virtual camera's pipeline, in the order they run. Extensions are called
/// after each of them; Finalize comes after the last stage.
enum class CameraStage { Body, Aim, Noise, Finalize };

struct CameraState {
    /// World pose the body and aim stages settle on; damping continues from it next frame.
    Vec3 rawPosition{0.0f};
    Quat rawOrientation{1, 0, 0, 0};
    /// Offsets on top of the raw pose (noise, impulses) that never feed back into damping.
    /// The position correction is in world space; the orientation correction is applied
    /// after the raw orientation (camera-local axes).
    Vec3 positionCorrection{0.0f};
    Quat orientationCorrection{1, 0, 0, 0};
    /// Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    /// World point the aim stage looks at; valid only when hasLookAt.
    Vec3 referenceLookAt{0.0f};
    bool hasLookAt = false;

    Vec3 finalPosition() const { return rawPosition + positionCorrection; }
    Quat finalOrientation() const { return rawOrientation * orientationCorrection; }
};

/// The state t of the way from a to b (final poses interpolated, the result carries no
/// corrections). t <= 0 gives a and t >= 1 gives b exactly.
CameraState BlendStates(const CameraState& a, const CameraState& b, float t);

/// Fraction of a remaining distance covered in dt seconds by a damping of dampTime seconds
/// (the time to cover 99% of a step). dampTime <= 0 or dt < 0 (no previous frame): 1.
float DampFraction(float dampTime, float dt);

}  // namespace eng::vcam
