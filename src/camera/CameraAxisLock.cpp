/*
 * Overwrites the locked axes of the camera state's raw position at the body stage, leaving
 * unlocked axes and other stages untouched.
 */
#include "camera/CameraAxisLock.h"

void CameraAxisLock::PostPipelineStage(eng::vcam::VirtualCamera& vcam, eng::vcam::CameraStage stage,
                                       eng::vcam::CameraState& state, float dt) {
    (void)vcam;
    (void)dt;
    if (stage != eng::vcam::CameraStage::Body || !enabled()) return;
    if (lockX) state.rawPosition.x = m_XPosition;
    if (lockY) state.rawPosition.y = m_YPosition;
    if (lockZ) state.rawPosition.z = m_ZPosition;
}
