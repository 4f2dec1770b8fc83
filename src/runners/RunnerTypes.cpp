// Reflection of the runners and of the turn order and finish rank: the field names are the ones
// scene files use.
#include "runners/RunnerTypes.h"

#include "camera/CameraController.h"
#include "collectibles/EffectController.h"
#include "content/Reflect.h"
#include "game/GameController.h"
#include "game/RankController.h"
#include "game/TurnController.h"
#include "motion/Animator.h"
#include "motion/ParticleSystem.h"
#include "physics/Rigidbody.h"
#include "player/PlayerController.h"
#include "runners/NPCController.h"
#include "runners/RunnerCameraGroup.h"
#include "runners/Surface.h"

// Ties the strings that scene files use to member pointers. A C++ member can be renamed freely
// while its string stays; changing a string cuts off the files that still use the old one. A field
// added to one of these classes stays unknown to scenes until it gets a line here.
void RegisterRunnerTypes() {
    using eng::content::Reflect;
    using eng::content::ReflectEnum;

    // The names are matched to enumerators, not to their numbers. Nothing derives this list from
    // the enum, so a new state needs an entry here as well as in NPC_STATE.
    ReflectEnum<NPC_STATE>({{"PLAY", NPC_STATE::PLAY},
                            {"FINISH", NPC_STATE::FINISH},
                            {"DANCE", NPC_STATE::DANCE},
                            {"DEATH", NPC_STATE::DEATH}});

    // Only public members can be listed: the wall jump's path (orgPos_, jumpElapsed_ and the rest)
    // is private and stays out. The flags that go with it, jumping and jumpLock, are listed, so a
    // scene can give them a starting value.
    Reflect<Surface>().Field("index", &Surface::index);
    // finishRank is the game's own record for reports, not a scene value.
    Reflect<NPCController>()
        .Field("animator", &NPCController::animator)
        .Field("trailParticles", &NPCController::trailParticles)
        .Field("dustTrailParticles", &NPCController::dustTrailParticles)
        .Field("intelligence", &NPCController::intelligence)
        .Field("randomJumpChance", &NPCController::randomJumpChance)
        .Field("randomJumpTime", &NPCController::randomJumpTime)
        .Field("randomJumpTimer", &NPCController::randomJumpTimer)
        .Field("moveSpeed", &NPCController::moveSpeed)
        .Field("turnSpeed", &NPCController::turnSpeed)
        .Field("lerpSpeed", &NPCController::lerpSpeed)
        .Field("gravity", &NPCController::gravity)
        .Field("jumpSafetyDistance", &NPCController::jumpSafetyDistance)
        .Field("jumpLandingSpeedMin", &NPCController::jumpLandingSpeedMin)
        .Field("jumpLandingSpeedMax", &NPCController::jumpLandingSpeedMax)
        .Field("headRayOffset", &NPCController::headRayOffset)
        .Field("obstacleJumpDistance", &NPCController::obstacleJumpDistance)
        .Field("isGrounded", &NPCController::isGrounded)
        .Field("halfHeight", &NPCController::halfHeight)
        .Field("height", &NPCController::height)
        .Field("deltaGround", &NPCController::deltaGround)
        .Field("jumpSpeed", &NPCController::jumpSpeed)
        .Field("jumpRange", &NPCController::jumpRange)
        .Field("aiJumpRange", &NPCController::aiJumpRange)
        .Field("surfaceNormal", &NPCController::surfaceNormal)
        .Field("myNormal", &NPCController::myNormal)
        .Field("jump", &NPCController::jump)
        .Field("jumping", &NPCController::jumping)
        .Field("jumpLock", &NPCController::jumpLock)
        .Field("rb", &NPCController::rb)
        .Field("gameController", &NPCController::gameController)
        .Field("effectController", &NPCController::effectController)
        .Field("isPointerDown", &NPCController::isPointerDown)
        .Field("currSurfaceIndex", &NPCController::currSurfaceIndex)
        .Field("dampen", &NPCController::dampen)
        .Field("state", &NPCController::state)
        .Method("OnStart", &NPCController::OnStart);

    Reflect<RankController>().Field("rank", &RankController::rank);
    // The cast on SendToEnd names the signature that takes an int. With overloads of that name, a
    // bare member pointer would leave the compiler nothing to choose by.
    Reflect<TurnController>()
        .Field("players", &TurnController::players)
        .Field("currPlayerIndex", &TurnController::currPlayerIndex)
        .Field("cameraController", &TurnController::cameraController)
        .Method("SendToEnd", static_cast<void (TurnController::*)(int)>(&TurnController::SendToEnd))
        .Method("SwitchToNextPlayer", &TurnController::SwitchToNextPlayer);
    // Registered without fields: the component takes its group from the CameraGroupController on
    // its own object and its members from the loaded runners, so a scene only has to name the
    // type.
    Reflect<RunnerCameraGroup>();
}
