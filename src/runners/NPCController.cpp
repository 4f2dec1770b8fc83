#include "runners/NPCController.h"

#include "collectibles/EffectController.h"
#include "core/DebugDraw.h"
#include "game/GameController.h"
#include "motion/Animator.h"
#include "motion/ParticleSystem.h"
#include "physics/CapsuleCollider.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "runners/Surface.h"
#include "util/Need.h"

using eng::Vec3;
using util::Need;

namespace {

const Vec3 kWorldUp(0.0f, 1.0f, 0.0f);
/// Speed (units per second) at which a grounded runner is pressed into its surface.
constexpr float kPressSpeed = 10.0f;
/// Radius of the sphere swept ahead for obstacles.
constexpr float kObstacleProbeRadius = 1.0f;
/// Speed (units per second) away from the surface above which a runner is still lifting off.
constexpr float kRisingSpeed = 1.0f;

uint32_t SurfaceMask() {
    static const uint32_t mask = eng::layers::GetMask({"Surface"});
    return mask;
}

uint32_t ObstacleMask() {
    static const uint32_t mask = eng::layers::GetMask({"Obstacle"});
    return mask;
}

}  // namespace

const char* NpcStateName(NPC_STATE state) {
    switch (state) {
        case NPC_STATE::PLAY: return "PLAY";
        case NPC_STATE::FINISH: return "FINISH";
        case NPC_STATE::DANCE: return "DANCE";
        case NPC_STATE::DEATH: return "DEATH";
    }
    return "?";
}

void NPCController::OnFirstEnable() {
    GameController& gc = Need(GameController::instance(), "GameController");
    gameController = &gc;
    effectController = gc.GetComponent<EffectController>();
    rb = GetComponent<eng::Rigidbody>();
    Need(trailParticles.get(), "trailParticles").Stop();
    Need(dustTrailParticles.get(), "dustTrailParticles").Stop();
    const auto& capsule = Need(GetComponent<eng::CapsuleCollider>(), "CapsuleCollider");
    height = capsule.height * transform().localScale().y;
    halfHeight = height * 0.5f;
    myNormal = transform().up();
    eng::Ref<NPCController> self(this);
    gc.onStart.push_back([self] {
        if (NPCController* npc = self.get()) npc->OnStart();
    });
}

void NPCController::OnStart() { Need(animator.get(), "animator").SetTrigger("run"); }

bool NPCController::Waiting() const {
    return Need(gameController.get(), "GameController").gameState == GAME_STATE::LEVEL_START;
}

int32_t NPCController::SurfaceIndexOf(const eng::Collider& collider) const {
    return Need(collider.GetComponent<Surface>(), "Surface on the track's collider").index;
}

void NPCController::Update(float dt) {
    if (Waiting()) return;
    eng::Transform& t = transform();

    // Random jump: the timer restarts at every roll, taken or not.
    randomJumpTimer += dt;
    if (randomJumpTimer >= randomJumpTime) {
        if (eng::random::Value() < randomJumpChance) Jump();
        randomJumpTimer = 0.0f;
    }

    // Look-ahead: the next surface of the chain in view is a chance to jump for it.
    eng::physics::RaycastHit hit;
    Vec3 p = t.position(), u = t.up(), f = t.forward();
    Vec3 head = p + u * (halfHeight + headRayOffset);
    if (eng::physics::Raycast(head, f, hit, aiJumpRange, SurfaceMask()) && !jumpLock) {
        if (currSurfaceIndex < SurfaceIndexOf(*hit.collider)) {
            if (eng::random::Value() < intelligence) {
                Jump();
            } else {
                StartRoutine(JumpLock(1.0f));
            }
        }
    }

    // Obstacles ahead.
    if (eng::physics::SphereCast(p + u * halfHeight, kObstacleProbeRadius, f, hit,
                                 obstacleJumpDistance, ObstacleMask()) &&
        !jumpLock) {
        Jump();
    }

    // Ground, along last frame's up axis.
    float groundDistance = 0.0f;
    if (eng::physics::Raycast(p, -myNormal, hit, eng::physics::kInfinity, SurfaceMask())) {
        // The lift-off lock ends before a jump has climbed through the ground tolerance; a
        // runner still rising is in the air, or the press would pull it back onto the hurdle.
        const bool rising =
            glm::dot(Need(rb.get(), "Rigidbody").velocity(), myNormal) > kRisingSpeed;
        if (!jumpLock) isGrounded = !rising && hit.distance <= halfHeight + deltaGround;
        surfaceNormal = hit.normal;
        groundDistance = hit.distance;
    } else {
        isGrounded = false;
        surfaceNormal = kWorldUp;
    }

    // The up axis eases towards the ground's normal; the heading is world forward turned by the
    // same shortest arc, never carried over from the last frame.
    float k = eng::math::Clamp(lerpSpeed * dt, 0.0f, 1.0f);
    myNormal = myNormal + (surfaceNormal - myNormal) * k;
    t.SetRotation(eng::math::FromToRotation(kWorldUp, myNormal));

    // Wall search from the air, with some ground clearance below.
    if (!isGrounded && !jumping && groundDistance >= jumpSafetyDistance) {
        u = t.up();
        f = t.forward();
        if (eng::physics::Raycast(p + u * halfHeight, f, hit, jumpRange, SurfaceMask()) &&
            SurfaceIndexOf(*hit.collider) != currSurfaceIndex) {
            JumpToWall(hit.point, hit.normal);
        }
    }

    if (jump) {
        Need(animator.get(), "animator").SetBool("jump", true);
        Need(rb.get(), "Rigidbody").AddForce(jumpSpeed * t.up(), eng::ForceMode::Impulse);
        jump = false;
    }
}

void NPCController::PhysicsStep(float) {
    if (Waiting()) return;
    eng::Transform& t = transform();
    eng::Rigidbody& body = Need(rb.get(), "Rigidbody");
    if (isGrounded) {
        if (state != NPC_STATE::DEATH) body.SetVelocity(t.forward() * moveSpeed);
        body.SetVelocity(body.velocity() - surfaceNormal * kPressSpeed);
        Need(animator.get(), "animator").SetBool("jump", false);
    } else {
        Vec3 u = t.up();
        body.SetVelocity(u * glm::dot(body.velocity(), u) + t.forward() * moveSpeed);
        body.AddForce(-surfaceNormal * gravity, eng::ForceMode::Acceleration);
    }
}

void NPCController::OnDebugDraw(eng::DebugDraw& draw) {
    eng::Transform& t = transform();
    Vec3 head = t.position() + t.up() * (halfHeight + headRayOffset);
    draw.Line(head, head + t.forward() * aiJumpRange, eng::Color(1, 0, 0, 1));
}
