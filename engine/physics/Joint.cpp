// Joint registration; the Bullet constraint is made once both bodies exist.
#include "physics/Joint.h"

#include "physics/PhysicsWorld.h"

namespace eng {

bool Joint::isConnected() const {
    return world_ && world_->JointConnected(*this);
}

void Joint::OnEnable() {
    PhysicsWorld::Current().Register(*this);
}

void Joint::OnDisable() {
    if (world_) world_->Unregister(*this);
}

}  // namespace eng
