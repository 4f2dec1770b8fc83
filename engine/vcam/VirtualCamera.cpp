// The pipeline of one virtual camera.
#include "vcam/VirtualCamera.h"

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Guard.h"
#include "core/Transform.h"
#include "render/Screen.h"
#include "vcam/CameraExtension.h"
#include "vcam/Framing.h"
#include "vcam/PerlinNoise.h"
#include "vcam/PipelineComponent.h"
#include "vcam/VcamSystem.h"

namespace eng::vcam {
namespace {
// Builds one camera's pose per frame by passing a fresh CameraState through the body, aim and
// noise components, with the extensions called after each stage and once more at the end. The
// finished pose goes back to the transform, which seeds the next frame. This counter is shared by
// all cameras, so their activation serials are comparable.
uint64_t gActivationCounter = 0;
}

void VirtualCamera::OnCreate() {
    Install(Engine::Current());
}

void VirtualCamera::OnEnable() {
    // Incremented before use, so the first activation gets 1 and 0 means never enabled.
    activationSerial_ = ++gActivationCounter;
    previousValid_ = false;
}

PerlinNoise* VirtualCamera::noise() const {
    return GetComponent<PerlinNoise>();
}

void VirtualCamera::UpdateCameraState(float dt) {
    int64_t frame = time::FrameCount();
    // A second call in the same frame does nothing, even with another dt; running twice would damp
    // twice.
    if (frame == lastUpdateFrame_) return;
    lastUpdateFrame_ = frame;

    Transform& t = transform();
    CameraState s;
    s.rawPosition = t.position();
    s.rawOrientation = t.rotation();
    const render::ScreenSize screen = render::Screen();
    // The cast makes this a float division: 1080 by 1920 gives 0.5625. A height of 0 falls back to
    // a square aspect.
    s.fieldOfView = FitFieldOfView(
        fieldOfView, fitAspect,
        screen.height > 0 ? static_cast<float>(screen.width) / screen.height : 1.0f);
    if (Transform* target = lookAt.get()) {
        s.referenceLookAt = target->position();
        s.hasLookAt = true;
    }
    float stepDt = previousValid_ ? dt : -1.0f;

    const auto& comps = gameObject().components();
    for (CameraStage stage : {CameraStage::Body, CameraStage::Aim, CameraStage::Noise}) {
        // By index: a stage may add components to this object.
        for (size_t i = 0; i < comps.size(); ++i) {
            auto* p = comps[i]->As<PipelineComponent>();
            if (!p || p->stage() != stage || !p->enabled() || p->isDestroyed()) continue;
            Guarded(p, "MutateCameraState", [&] { p->MutateCameraState(*this, s, stepDt); });
        }
        RunExtensions(stage, s, stepDt);
    }
    RunExtensions(CameraStage::Finalize, s, stepDt);

    // Stored only after the last extension, so a stage that reads state() during the run still
    // sees the previous update's result.
    state_ = s;
    previousValid_ = true;
    t.SetPositionAndRotation(s.rawPosition, s.rawOrientation);
}

void VirtualCamera::RunExtensions(CameraStage stage, CameraState& state, float dt) {
    const auto& comps = gameObject().components();
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* e = comps[i]->As<CameraExtension>();
        // The stage is not filtered here: an enabled extension is called four times per update and
        // must check the argument itself.
        if (!e || !e->enabled() || e->isDestroyed()) continue;
        Guarded(e, "PostPipelineStage", [&] { e->PostPipelineStage(*this, stage, state, dt); });
    }
}

}  // namespace eng::vcam
