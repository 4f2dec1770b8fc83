// Choosing the live camera and blending.
#include "vcam/CameraBrain.h"

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "render/Camera.h"
#include "vcam/VcamSystem.h"
#include "vcam/VirtualCamera.h"

namespace eng::vcam {

// Each ManualUpdate refreshes the camera list, updates every listed camera, picks a winner and
// writes its pose, plain or blended, to this object. The blend's source, timing and style are kept
// between frames, so later changes to the defaults affect only the next blend.
void CameraBrain::OnCreate() {
    Install(Engine::Current());
    cams_.reserve(8);
}

float CameraBrain::blendProgress() const {
    if (!blending_ || blendDuration_ <= 0.0f) return 1.0f;
    return math::Clamp01(blendElapsed_ / blendDuration_);
}

// Works on the list ManualUpdate has just refilled; an empty list gives null.
VirtualCamera* CameraBrain::ChooseLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : cams_) {
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationSerial() > best->activationSerial()))
            best = c;
    }
    return best;
}

void CameraBrain::ManualUpdate(float dt) {
    Engine::Current().FindObjectsOfType(cams_);
    for (VirtualCamera* c : cams_) c->UpdateCameraState(dt);

    VirtualCamera* best = ChooseLive();
    if (!best) return;  // nothing to show: the camera stays where it is

    if (best != live_.get()) {
        VirtualCamera* previous = live_.get();
        // hasLive_ stays true after the first pick, so the first camera appears without a blend,
        // while one replacing a destroyed camera can still blend from the last output.
        if (hasLive_ && defaultBlendTime > 0.0f && defaultBlendStyle != BlendStyle::Cut) {
            // Interrupting a blend: the new blend starts from the pose shown, frozen.
            blendFrom_ = blending_ ? nullptr : previous;
            blendFromState_ = blending_ || !previous ? output_ : previous->state();
            blendElapsed_ = 0.0f;
            blendDuration_ = defaultBlendTime;
            blendStyle_ = defaultBlendStyle;
            blending_ = true;
        } else {
            blending_ = false;
        }
        live_ = best;
        hasLive_ = true;
    } else if (blending_) {
        // Not reached in the frame that starts a blend, which therefore shows weight 0, the old
        // pose.
        blendElapsed_ += dt;
    }

    if (blending_) {
        // The outgoing camera keeps moving while it exists; once gone, its last pose stays.
        if (VirtualCamera* from = blendFrom_.get(); from && from->isActiveAndEnabled())
            blendFromState_ = from->state();
        if (blendElapsed_ >= blendDuration_) {
            blending_ = false;
            blendFrom_.reset();
        }
    }
    // With a 2 second EaseInOut blend, 0.5 seconds in is fraction 0.25 and weight 0.156.
    output_ = blending_ ? BlendStates(blendFromState_, best->state(),
                                      EvaluateBlend(blendStyle_, blendElapsed_ / blendDuration_))
                        : best->state();

    transform().SetPositionAndRotation(output_.finalPosition(), output_.finalOrientation());
    if (auto* cam = GetComponent<Camera>()) cam->fieldOfView = output_.fieldOfView;
}

}  // namespace eng::vcam
