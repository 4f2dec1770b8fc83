// A scene's physics settings.
#include "physics/PhysicsSettings.h"

#include "physics/Physics.h"

namespace eng {

void PhysicsSettings::OnCreate() {
    physics::SetGravity(gravity);
    physics::SetQueriesHitTriggers(queriesHitTriggers);
}

}  // namespace eng
