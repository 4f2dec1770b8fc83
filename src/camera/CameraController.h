// CameraController: holds the level's virtual cameras, picks the live one by priority and
// points all of them at the ragdoll when a level is built. Sits beside the GameController.
#pragma once

#include <vector>

#include "core/Engine.h"
#include "vcam/VirtualCamera.h"

class CameraController : public eng::Component {
  public:
    /// The level's virtual cameras; element 0 carries the CameraShake the player uses.
    std::vector<eng::Ref<eng::vcam::VirtualCamera>> cams;

    /// The cached controller; when the cache is empty or destroyed, the first active one in the
    /// loaded scenes (cached). nullptr when there is none.
    static CameraController* instance();

    /// Priority 1 for cams[index], 0 for every other; an index outside cams prefers none.
    void SetActiveCamera(int index);
    /// Makes `follow` every camera's follow target. `lookAt` is accepted and not applied: the
    /// cameras keep the look-at targets of the scene.
    void SetTarget(eng::Transform* follow, eng::Transform* lookAt);

  private:
    static inline eng::Ref<CameraController> _instance;
};
