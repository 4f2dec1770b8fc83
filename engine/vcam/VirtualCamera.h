// VirtualCamera: a candidate pose for the real camera. Its pipeline (body, aim, noise stage
// components on the same object, extensions after each stage) builds a CameraState every
// frame; the brain shows the state of the live camera, blending when the live camera changes.
#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/Handle.h"
#include "core/Transform.h"
#include "vcam/CameraState.h"

namespace eng::vcam {

class PerlinNoise;

class VirtualCamera : public Component {
  public:
    /// The brain makes the active camera with the highest priority live; on a tie the one
    /// activated (enabled) last.
    int priority = 10;
    /// What the body stage follows (world position, and rotation when bound to the target).
    Ref<Transform> follow;
    /// What the aim stage looks at.
    Ref<Transform> lookAt;
    /// Vertical field of view, degrees (on screens of fitAspect and wider).
    float fieldOfView = 60.0f;
    /// The narrowest screen (width / height) whose width the lens keeps in view: on a narrower
    /// screen the vertical field of view widens so the same width stays in view instead of the
    /// sides being cut. 0 keeps the vertical field of view on every screen.
    float fitAspect = 0.0f;

    /// The state of the last update (world space).
    const CameraState& state() const { return state_; }
    /// Runs the pipeline for this frame (once per frame; the brain calls it). The raw pose is
    /// written back to this object's transform, so damping continues from it.
    void UpdateCameraState(float dt);
    /// The next update snaps to its targets instead of damping towards them.
    void InvalidatePreviousState() { previousValid_ = false; }
    /// Increases every time a camera becomes active; orders ties of priority.
    uint64_t activationSerial() const { return activationSerial_; }
    /// The noise stage on this object, or nullptr.
    PerlinNoise* noise() const;

    void OnCreate() override;
    void OnEnable() override;

  private:
    void RunExtensions(CameraStage stage, CameraState& state, float dt);

    CameraState state_;
    bool previousValid_ = false;
    int64_t lastUpdateFrame_ = -1;
    uint64_t activationSerial_ = 0;
};

}  // namespace eng::vcam
