// Applying impulses to a camera.
#include "vcam/ImpulseListener.h"

#include "core/Engine.h"
#include "vcam/VcamSystem.h"

namespace eng::vcam {

// Adds the impulse displacement, scaled by gain, once per update, in the Noise stage only.
void ImpulseListener::PostPipelineStage(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                                        float dt) {
    (void)vcam;
    (void)dt;
    if (stage != CameraStage::Noise || gain == 0.0f) return;
    const VcamSystem* sys = Engine::Current().Get<VcamSystem>();
    if (!sys || sys->activeImpulses() == 0) return;
    // Sampled at the raw position, so noise already in the correction does not shift the listening
    // point.
    state.positionCorrection += sys->ImpulseAt(state.rawPosition, time::Time()) * gain;
}

}  // namespace eng::vcam
