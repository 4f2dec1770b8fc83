/*
 * Both operations walk the whole of cams, so no camera keeps an outdated priority or follow
 * target.
 */
#include "camera/CameraController.h"

CameraController* CameraController::instance() {
    if (CameraController* cached = _instance.get()) return cached;
    CameraController* found = eng::FindObjectOfType<CameraController>();
    if (found) _instance = found;
    return found;
}

void CameraController::SetActiveCamera(int index) {
    // With three cameras, index 1 gives the priorities 0, 1, 0; index -1 matches no element, so
    // all become 0.
    for (size_t i = 0; i < cams.size(); ++i)
        cams[i]->priority = static_cast<int>(i) == index ? 1 : 0;
}

void CameraController::SetTarget(eng::Transform* follow, eng::Transform* lookAt) {
    (void)lookAt;
    for (auto& cam : cams) cam->follow = follow;
}
