// CameraGroupController: adds members to and removes members from the target group on its own
// object, fading their weight in and out so that the framing does not jump.
#pragma once

#include "core/Engine.h"
#include "vcam/TargetGroup.h"

class CameraGroupController : public eng::Component {
  public:
    /// The target group on this object, found on creation.
    eng::Ref<eng::vcam::TargetGroup> group;

    /// Same lazy lookup as CameraController::instance().
    static CameraGroupController* instance();

    /// Adds `member` with weight 0 and radius 0 and ramps its weight up to 1, a step per frame.
    void AddMember(eng::Transform* member);
    /// Adds every direct child of `parent`, in child order, with weight 1 and radius 0 at once.
    void AddMembers(eng::Transform* parent);
    /// Ramps `member`'s weight down, a step per frame; then removes it from the group and
    /// destroys its object.
    void RemoveMember(eng::Transform* member);

    // The same three for scene events, which name objects: a level opens its view on a piece's
    // first stick, for instance. A missing object does nothing.
    void AddMemberObject(eng::GameObject* member);
    void AddMembersObject(eng::GameObject* parent);
    void RemoveMemberObject(eng::GameObject* member);

    void OnCreate() override;

  private:
    static inline eng::Ref<CameraGroupController> _instance;
};
