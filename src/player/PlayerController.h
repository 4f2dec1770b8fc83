// PlayerController: the magnet ragdoll. It sits on the ragdoll part with the main rigid body;
// that part's parent is the ragdoll root. A tap launches the player off the piece it hangs on;
// in flight the leading magnet pulls it to the nearest piece of its colour; a magnet touching a
// piece of its colour sticks and aligns to the piece's nearest connector within one second.
// The finish ends the level; two seconds in the air, or a fall below the course, fail it.
#pragma once

#include <limits>
#include <vector>

#include "content/Event.h"
#include "core/Engine.h"
#include "motion/Ease.h"
#include "player/PlayerState.h"

namespace eng {
class Animator;
class Collider;
class Rigidbody;
}  // namespace eng
class CameraController;
class CameraShake;
class EffectController;
class GameController;
class Stickable;

class PlayerController : public eng::Component {
  public:
    /// Offered to scenes; nothing raises it.
    eng::Event onFirstMoveMade;
    PLAYER_STATE playerState = PLAYER_STATE::IDLE;
    /// Not read by code.
    int cameraIndex = 0;
    /// Not read by code.
    eng::Ease easeType = eng::Ease::Default;
    // Found when first enabled.
    eng::Ref<GameController> gameController;
    eng::Ref<EffectController> effectController;
    eng::Ref<CameraController> cameraController;
    eng::Ref<eng::Rigidbody> rb;
    eng::Ref<eng::Animator> animator;
    /// Launch impulse (mass times units per second) along or against the player's right axis.
    float force = 0.0f;
    /// The right magnet holds on to red pieces, the left one to blue pieces.
    eng::Ref<eng::Transform> magnetRight;
    eng::Ref<eng::Transform> magnetLeft;
    /// An alignment to targetConnector is in progress.
    bool aligning = false;
    /// Seconds of physics time since the alignment began.
    float alignDeltaTime = 0.0f;
    /// The connector point of the current or last alignment.
    eng::Ref<eng::Transform> targetConnector;
    /// The magnet that holds on; empty in flight and before the first contact.
    eng::Ref<eng::Transform> activeMagnet;
    /// The piece the player last stuck to.
    eng::Ref<Stickable> currStickable;
    /// The body's velocity along its own right axis (and against it), each physics step.
    float mainDotright = 0.0f;
    float mainDotleft = 0.0f;
    /// Longest flight in seconds. Fixed by the game, not by scenes.
    float timeLimit = 2.0f;
    /// Seconds of flight since the last launch.
    float timeCounter = 0.0f;
    bool timerActive = false;
    /// On the object of the camera controller's first virtual camera. Kept, not read.
    eng::Ref<CameraShake> cameraShake;
    /// World height below which the attempt is lost: the lowest piece of the course at the
    /// start, less a margin no pull can climb back. Set when first enabled.
    float courseFloor = -std::numeric_limits<float>::infinity();

    /// Launches the player when it holds on to a piece, the level is being played and, in a
    /// level that keeps turns (a TurnController), it is this player's turn. `position`
    /// (pixels) is not used.
    void OnPointerDown(eng::Vec2 position);
    /// One alignment step towards targetConnector, by the elapsed alignment time.
    void Align();
    /// Freezes the ragdoll, spawns the death burst and switches the ragdoll off.
    void Kill();

    /// The transform of the collider whose transform position is nearest to target's (the
    /// earlier one on a tie); nullptr for an empty list.
    static eng::Transform* FindNearestObj(const eng::Transform& target,
                                          const std::vector<eng::Collider*>& colliders);
    /// The direct child of `collectors` nearest to target's position (the earlier one on a tie);
    /// nullptr when it has no children.
    static eng::Transform* FindNearestConnector(const eng::Transform& target,
                                                const eng::Transform& collectors);

    void OnFirstEnable() override;
    void PhysicsStep(float dt) override;
    void OnCollision(const eng::Collision& collision) override;

  private:
    eng::Transform& RagdollRoot() const;
    /// Puts the body at a world pose and carries the rest of the ragdoll rigidly with it.
    void MoveBodyTo(const eng::Vec3& position, const eng::Quat& rotation);
    bool LevelHasFailed() const;
    /// Below the course (in flight, carried down on a piece, dropped before the first tap)
    /// nothing brings the ragdoll back, so the attempt fails. Also starts the flight clock
    /// whenever the ragdoll holds nothing during play, tap or not.
    bool AttemptIsLost();
    /// In flight: dropping fast, well below the flight's top, is a fall, and heard.
    void WatchForFall();
    void Stick(const eng::Collision& collision, eng::Transform& magnet);
    void Finish(const eng::Collision& collision, eng::Transform& magnet);
    void SetTargetConnector(const eng::Collision& collision, eng::Transform& magnet);
    /// Decides, at the finish's contact, whether the alignment must go round the finish.
    void PlanFinishDetour(const eng::Collision& collision);
    /// The pose of the alignment onto the finish, `t` seconds after the arrival, when it goes
    /// round the finish's solid (see Finish).
    void DetourPose(float t, const eng::Vec3& goal, const eng::Quat& target, eng::Vec3& position,
                    eng::Quat& rotation) const;

    // Exact sums of the step lengths behind timeCounter and alignDeltaTime: float sums of
    // 0.02 drift below whole seconds (fifty steps add up to 0.9999996), which would put the
    // end of an alignment and the time-out one step late.
    double timeExact_ = 0.0;
    double alignExact_ = 0.0;
    std::vector<eng::Collider*> found_;
    // The flight's highest point, for telling a hop from a drop (the fall sound).
    float flightTop_ = 0.0f;
    // Reached from below or beside, the finish's solid lies between the body and its resting
    // place: the body then settles along a path in front of the finish (towards the camera),
    // from this pose, this far out.
    bool detour_ = false;
    eng::Vec3 detourFrom_{0.0f};
    eng::Quat detourFromRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    eng::Vec3 detourOut_{0.0f};
};
