// CameraBrain: sits on the main camera and shows the live virtual camera. The live camera is
// the active one with the highest priority (ties: activated last); a change of live camera
// blends from the old pose to the new over the blend time. Driven by VcamSystem once per
// frame, after every LateUpdate.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Handle.h"
#include "vcam/BlendCurve.h"
#include "vcam/CameraState.h"
#include "vcam/VirtualCamera.h"

namespace eng::vcam {

class CameraBrain : public Component {
  public:
    /// Seconds a blend between two live cameras takes; 0 or less cuts.
    float defaultBlendTime = 2.0f;
    BlendStyle defaultBlendStyle = BlendStyle::EaseInOut;

    /// Updates every active virtual camera, picks the live one, blends, and moves this object
    /// (and its Camera's field of view) to the result.
    void ManualUpdate(float dt);

    /// The live virtual camera, or nullptr.
    VirtualCamera* activeCamera() const { return live_.get(); }
    bool isBlending() const { return blending_; }
    /// Fraction of the running blend done (0..1); 1 when not blending.
    float blendProgress() const;
    /// The pose shown last (world space).
    const CameraState& output() const { return output_; }

    void OnCreate() override;

  private:
    VirtualCamera* ChooseLive() const;

    Ref<VirtualCamera> live_;
    bool hasLive_ = false;
    bool blending_ = false;
    Ref<VirtualCamera> blendFrom_;  // missing when blending from a frozen pose
    CameraState blendFromState_;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
    BlendStyle blendStyle_ = BlendStyle::EaseInOut;
    CameraState output_;
    std::vector<VirtualCamera*> cams_;
};

}  // namespace eng::vcam
