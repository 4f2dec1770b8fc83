// CameraFraming: tells the level's cameras what the player must see, every frame, and where on
// the screen: the ragdoll's head always (at once, however fast it moves), the piece it will
// reach next while it hangs, every racing rival, and the piece it hangs on where there is room
// for it; all inside the screen less a margin and
// less the HUD's top band. The cameras' follow bodies slide (and if need be back off) from
// their offset to fit them. A rival going behind the course's pieces makes the cameras look
// past them: they drift sideways, and the pieces, nearer, move off the rival. Sits beside the
// CameraController.
#pragma once

#include <vector>

#include "core/Engine.h"
#include "camera/ScreenFraming.h"
#include "vcam/Framing.h"

class PlayerController;
namespace eng::vcam {
class VirtualCamera;
}

class CameraFraming : public eng::Component {
  public:
    /// Part of the screen kept clear on every side, a fraction of its width or height.
    float margin = 0.04f;
    /// Frame the racing rivals too.
    bool frameRunners = true;
    /// Room kept around the rivals beyond `margin`: they run and leap while the camera damps.
    float runnerInset = 0.04f;
    /// Sideways drift to look past the course at a rival behind it: world units per second,
    /// and at most this far from where the camera would be.
    float lookPastSpeed = 10.0f;
    float maxLookPast = 4.0f;
    /// The drift begins once this fraction of a rival is hidden behind the pieces grown by
    /// `lookPastPad` world units: it starts before the rival is out of sight.
    float lookPastFrom = 0.2f;
    float lookPastPad = 0.3f;

    void OnCreate() override;
    void LateUpdate(float dt) override;

  private:
    /// The sideways drift for this frame, from how much of the rivals the camera sees now.
    void LookPast(float dt, bool racing);

    float lookPast_ = 0.0f;  // world units along x
    std::vector<eng::GameObject*> rivals_;
    std::vector<class NPCController*> runners_;
    std::vector<framing::MeshBox> parts_;  // the rivals' parts, one after another
    std::vector<size_t> partEnds_;
    std::vector<float> hidden_;
    eng::Ref<eng::GameObject> level_;
    std::vector<eng::Transform*> course_;
    eng::Ref<eng::Transform> head_;
    eng::Ref<PlayerController> headOf_;  // whose head head_ is
    std::vector<eng::Ref<eng::vcam::VirtualCamera>> levelCams_;  // the level's own
    std::vector<eng::vcam::FramingBox> boxes_;
};
