// NPCController: a rival runner. It runs forward over a chain of numbered surfaces (floors and
// walls), keeps its up axis on the normal of the surface under its feet, and decides on its own
// when to jump: at random, in front of obstacles, and when the next surface comes into view.
// From the air it leaps onto walls along a timed path. It starts at the first tap, never changes
// the game state and is commanded by nobody.
//
// Sits on the runner's root object beside its Rigidbody and CapsuleCollider (along local Y).
// NPCController.cpp: start-up, the frame step and the physics step; NPCJumps.cpp: the jumps;
// NPCContacts.cpp: surfaces, obstacles and the finish.
#pragma once

#include <cstdint>

#include "core/Engine.h"
#include "motion/Tween.h"
#include "runners/NPCState.h"

namespace eng {
class Animator;
class ParticleSystem;
class Rigidbody;
}  // namespace eng
class EffectController;
class GameController;

class NPCController : public eng::Component {
  public:
    /// Parameters used: bool "jump"; triggers "run", "dance", "sad", "die".
    eng::Ref<eng::Animator> animator;
    /// Emitted during a wall jump.
    eng::Ref<eng::ParticleSystem> trailParticles;
    /// Emitted for 0.1 s at each ordinary jump.
    eng::Ref<eng::ParticleSystem> dustTrailParticles;
    /// Probability (0..1) of taking the jump to the next surface when it comes into view.
    float intelligence = 1.0f;
    /// Probability of a random jump each time the random-jump timer expires.
    float randomJumpChance = 1.0f;
    /// Period of the random-jump timer, seconds.
    float randomJumpTime = 3.0f;
    /// Seconds accumulated towards the next random-jump roll.
    float randomJumpTimer = 0.0f;
    /// Forward running speed, units per second.
    float moveSpeed = 6.0f;
    /// Not read.
    float turnSpeed = 90.0f;
    /// Rate (per second) at which the up axis follows the surface normal.
    float lerpSpeed = 10.0f;
    /// Acceleration towards the surface while airborne, units per second squared.
    float gravity = 5.0f;
    /// Least height above the ground (units) before an airborne runner looks for a wall.
    float jumpSafetyDistance = 0.5f;
    /// Wall-jump duration (seconds) at a jump distance of jumpRange.
    float jumpLandingSpeedMin = 3.0f;
    /// Wall-jump duration (seconds) at a jump distance of 2 units.
    float jumpLandingSpeedMax = 5.0f;
    /// Extra height (units) of the look-ahead ray above the runner's half height.
    float headRayOffset = 0.0f;
    /// Reach (units) of the obstacle probe.
    float obstacleJumpDistance = 5.0f;
    /// The runner stands on a surface.
    bool isGrounded = false;
    /// Half the scaled capsule height (units); computed at start-up.
    float halfHeight = 0.0f;
    /// The scaled capsule height (units); computed at start-up, not read.
    float height = 0.0f;
    /// Tolerance (units) of the ground test beyond halfHeight.
    float deltaGround = 0.5f;
    /// Size of the jump impulse (mass times units per second).
    float jumpSpeed = 10.0f;
    /// Reach (units) of the wall probe; the far end of the wall-jump duration mapping.
    float jumpRange = 10.0f;
    /// Reach (units) of the look-ahead ray.
    float aiJumpRange = 5.0f;
    /// World-space normal of the ground found this frame; world up when there is none.
    eng::Vec3 surfaceNormal{0.0f};
    /// Smoothed surface normal, the runner's up axis (world space, not renormalised).
    eng::Vec3 myNormal{0.0f};
    /// A jump impulse is pending for the end of this frame's step.
    bool jump = false;
    /// A wall jump is in progress.
    bool jumping = false;
    /// Decisions and the ground test are suspended.
    bool jumpLock = false;
    // Found at start-up.
    eng::Ref<eng::Rigidbody> rb;
    eng::Ref<GameController> gameController;
    /// Not read.
    eng::Ref<EffectController> effectController;
    /// Not read.
    bool isPointerDown = false;
    /// Index of the last surface touched.
    int32_t currSurfaceIndex = 0;
    /// Set on entering the finish volume; not read.
    bool dampen = false;
    NPC_STATE state = NPC_STATE::PLAY;

    /// The finishing place (0 for the first runner in) recorded at its last counted entry into a
    /// finish volume; -1 before. For reports; scenes do not set it.
    int32_t finishRank = -1;

    /// The first tap started the level: starts the run animation.
    void OnStart();

    /// The wall-jump duration in seconds for a jump of `distance` units with this runner's
    /// settings: jumpLandingSpeedMax at 2 units and jumpLandingSpeedMin at jumpRange, on the line
    /// through them (absolute value). A jumpRange of exactly 2 gives jumpLandingSpeedMax.
    float WallJumpDuration(float distance) const;
    /// Seconds since the current (or last) wall jump began, as its path counts them.
    float wallJumpElapsed() const { return jumpElapsed_; }
    /// Seconds the current (or last) wall jump lasts.
    float wallJumpTime() const { return jumpTime_; }

    void OnFirstEnable() override;
    void Update(float dt) override;
    void PhysicsStep(float dt) override;
    void OnCollision(const eng::Collision& collision) override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnDebugDraw(eng::DebugDraw& draw) override;

  private:
    bool Waiting() const;
    int32_t SurfaceIndexOf(const eng::Collider& collider) const;
    void Jump();
    eng::Routine JumpLock(float duration);
    eng::Routine JumpDustRoutine();
    void JumpToWall(const eng::Vec3& point, const eng::Vec3& normal);
    void FollowWallJumpPath();
    void LandOnWall(const eng::Vec3& normal);

    // The wall jump in progress: start and goal poses, the time counted so far and its length.
    eng::Vec3 orgPos_{0.0f}, dstPos_{0.0f};
    eng::Quat orgRot_{1, 0, 0, 0}, dstRot_{1, 0, 0, 0};
    float jumpElapsed_ = 0.0f;
    float jumpFraction_ = 0.0f;
    float jumpTime_ = 0.0f;
    eng::Tween wallJump_;
};
