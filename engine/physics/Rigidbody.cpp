// Rigidbody: forwards to the physics world's adapter body.
#include "physics/Rigidbody.h"

#include "core/Transform.h"
#include "physics/PhysicsWorld.h"

namespace eng {

// PhysicsWorld befriends itself to world_ and entry_, so registration is the world's business; the
// methods here only test world_ to tell whether a body can exist.
void Rigidbody::OnEnable() {
    PhysicsWorld::Current().Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(*this);
}

// Callers test world_ first and then come through here, so a setter used right after enabling
// reaches a real body rather than one still pending.
physics::BodyId Rigidbody::Body() const {
    return world_ ? world_->BodyOf(*this) : physics::BodyId{};
}

void Rigidbody::SetKinematic(bool kinematic) {
    // The field is written before the world_ test, so a change made while unregistered is kept for
    // the body made later.
    isKinematic = kinematic;
    if (!world_) return;
    world_->bullet().SetKinematic(Body(), kinematic);
    // Without this the next sync would compare the field with a stale cached value and apply the
    // same switch again.
    world_->NoteKinematic(*this);
}

Vec3 Rigidbody::velocity() const {
    return world_ ? world_->bullet().Velocity(Body()) : Vec3(0.0f);
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (world_ && !isKinematic) world_->bullet().SetVelocity(Body(), v);
}

Vec3 Rigidbody::angularVelocity() const {
    return world_ ? world_->bullet().AngularVelocity(Body()) : Vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (world_ && !isKinematic) world_->bullet().SetAngularVelocity(Body(), w);
}

Vec3 Rigidbody::position() const {
    return world_ ? world_->bullet().BodyPose(Body()).position : transform().position();
}

Quat Rigidbody::rotation() const {
    return world_ ? world_->bullet().BodyPose(Body()).rotation : transform().rotation();
}

void Rigidbody::SetPosition(const Vec3& p) {
    transform().SetPosition(p);
    if (!world_) return;
    // The other half of the pose is read back from the body, so moving one part leaves the
    // simulated rotation as it is.
    world_->bullet().SetBodyPose(Body(), {p, rotation()});
    world_->NoteTransform(*this);
}

void Rigidbody::SetRotation(const Quat& q) {
    transform().SetRotation(q);
    if (!world_) return;
    world_->bullet().SetBodyPose(Body(), {position(), q});
    world_->NoteTransform(*this);
}

void Rigidbody::MovePosition(const Vec3& p) {
    // Only a kinematic body can be carried to a target during a step; a dynamic one is teleported.
    if (!isKinematic) return SetPosition(p);
    transform().SetPosition(p);
    if (!world_) return;
    world_->bullet().MoveKinematic(Body(), {p, rotation()});
    world_->NoteTransform(*this);
}

void Rigidbody::MoveRotation(const Quat& q) {
    if (!isKinematic) return SetRotation(q);
    transform().SetRotation(q);
    if (!world_) return;
    world_->bullet().MoveKinematic(Body(), {position(), q});
    world_->NoteTransform(*this);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (world_ && !isKinematic) world_->bullet().AddForce(Body(), force, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (world_ && !isKinematic) world_->bullet().AddTorque(Body(), torque, mode);
}

bool Rigidbody::IsSleeping() const {
    // An unregistered body reads as awake.
    return world_ && world_->bullet().IsSleeping(Body());
}

}  // namespace eng
