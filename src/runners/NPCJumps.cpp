// The runner's two jumps: the ordinary jump (an impulse along the up axis, a short lock that
// keeps the runner airborne while it lifts off, a puff of dust) and the wall jump (kinematic,
// along a straight line to a point on a wall, timed by the jump's length).
#include <cmath>

#include "motion/Animator.h"
#include "motion/ParticleSystem.h"
#include "motion/Tween.h"
#include "physics/Rigidbody.h"
#include "runners/NPCController.h"
#include "util/Need.h"
#include "util/Util.h"

using eng::Vec3;
using util::Need;

namespace {
/// The nearest jump distance of the duration mapping (units).
constexpr float kShortJump = 2.0f;
/// Arc height of the jump tween; its arc is overwritten by the straight path, so it never shows.
constexpr float kTweenArcHeight = 2.0f;
}  // namespace

void NPCController::Jump() {
    if (!isGrounded) return;
    if (state != NPC_STATE::PLAY) return;
    isGrounded = false;
    jump = true;
    StartRoutine(JumpLock(0.1f));
    StartRoutine(JumpDustRoutine());
}

eng::Routine NPCController::JumpLock(float duration) {
    // Not counted: with several locks running, the first to end clears the flag for all.
    jumpLock = true;
    co_await eng::Wait(duration);
    jumpLock = false;
}

eng::Routine NPCController::JumpDustRoutine() {
    Need(dustTrailParticles.get(), "dustTrailParticles").Play();
    co_await eng::Wait(0.1f);
    Need(dustTrailParticles.get(), "dustTrailParticles").Stop();
}

float NPCController::WallJumpDuration(float distance) const {
    // A range of exactly the nearest distance has no line to map along (it would divide by
    // zero): every jump then takes the nearest distance's duration.
    if (jumpRange == kShortJump) return std::fabs(jumpLandingSpeedMax);
    return std::fabs(Util::Remap(distance, kShortJump, jumpRange, jumpLandingSpeedMax,
                                 jumpLandingSpeedMin));
}

void NPCController::JumpToWall(const Vec3& point, const Vec3& normal) {
    eng::Rigidbody& body = Need(rb.get(), "Rigidbody");
    body.SetVelocity(Vec3(0.0f));
    jumping = true;
    body.SetKinematic(true);

    eng::Transform& t = transform();
    orgPos_ = t.position();
    orgRot_ = t.rotation();
    dstPos_ = point + normal * halfHeight;
    dstRot_ = eng::math::LookRotation(glm::cross(t.right(), normal), normal);
    jumpTime_ = WallJumpDuration(glm::length(dstPos_ - orgPos_));
    jumpElapsed_ = 0.0f;
    jumpFraction_ = 0.0f;
    Need(trailParticles.get(), "trailParticles").Play();

    // The tween sets the moment of each update and of the landing; the path itself is the
    // straight line of FollowWallJumpPath, which overwrites the tween's arc on every update.
    // A new wall jump (a contact cleared `jumping` mid-air) replaces the one in flight: two
    // tweens would both count time on the one path and the first landing would free a body
    // that the second still drags along.
    wallJump_.Kill();
    eng::Ref<NPCController> self(this);
    wallJump_ = eng::tween::Jump(t, dstPos_, kTweenArcHeight, 1, jumpTime_)
        .OnUpdate([self] {
            if (NPCController* npc = self.get()) npc->FollowWallJumpPath();
        })
        .OnComplete([self, normal] {
            if (NPCController* npc = self.get()) npc->LandOnWall(normal);
        });
}

void NPCController::FollowWallJumpPath() {
    jumpElapsed_ += eng::time::Delta();
    jumpFraction_ = jumpElapsed_ / jumpTime_;
    float s = eng::math::Clamp01(jumpFraction_);
    eng::Transform& t = transform();
    t.SetPosition(orgPos_ + (dstPos_ - orgPos_) * s);
    t.SetRotation(eng::math::Slerp(orgRot_, dstRot_, s));
}

void NPCController::LandOnWall(const Vec3& normal) {
    myNormal = normal;
    Need(rb.get(), "Rigidbody").SetKinematic(false);
    jumping = false;
    transform().SetRotation(eng::math::FromToRotation(Vec3(0, 1, 0), myNormal));
    Need(trailParticles.get(), "trailParticles").Stop();
    Need(animator.get(), "animator").SetBool("jump", false);
}
