// Reflection of the magnet game's components: the field names are the ones scene files use.
#include "player/PlayerTypes.h"

#include "camera/CameraController.h"
#include "camera/CameraShake.h"
#include "collectibles/AudioController.h"
#include "collectibles/EffectController.h"
#include "content/Reflect.h"
#include "game/GameController.h"
#include "motion/Animator.h"
#include "motion/Ease.h"
#include "physics/Rigidbody.h"
#include "player/MovingSaw.h"
#include "player/FallWatch.h"
#include "player/ObjectCatcher.h"
#include "player/Obstacle.h"
#include "player/PlayerController.h"
#include "player/Rotator.h"
#include "player/Rotator180.h"
#include "player/StaticStickable.h"

// Ties the names found in scene files to C++ enum values, member pointers and methods, so that
// components can be filled in by name. Enums come first, then the player, the pieces, the hazards,
// and the effect and sound controllers. A base is registered before the types that inherit from
// it, and a derived type lists only what it adds. A member left out of these chains cannot be
// reached by name through them, so a new scene field needs both its declaration and an entry here.
void RegisterPlayerTypes() {
    using eng::content::Reflect;
    using eng::content::ReflectEnum;

    // A state added to PLAYER_STATE needs its own pair here, since nothing derives this list from
    // the enum.
    ReflectEnum<PLAYER_STATE>({{"IDLE", PLAYER_STATE::IDLE},
                               {"JUMPING", PLAYER_STATE::JUMPING},
                               {"DEAD", PLAYER_STATE::DEAD},
                               {"FINISHED", PLAYER_STATE::FINISHED}});

    // The ease field names its value as the tweening code does, unless someone named them first.
    if (!eng::content::reflection::FindEnum(typeid(eng::Ease))) {
        // Reached only when the lookup by type finds no entry, so names defined earlier stay as
        // they are.
        eng::content::EnumInfo eases;
        eases.name = eng::TypeNameOf<eng::Ease>();
        // Relies on the eases being numbered from 0 without gaps, with Count one past the last. A
        // new ease placed before Count is picked up without a change here.
        for (int i = 0; i < static_cast<int>(eng::Ease::Count); ++i) {
            auto e = static_cast<eng::Ease>(i);
            eases.values.emplace_back(std::string(eng::ease::Name(e)), i);
        }
        // Handed over only once the list is full; the move leaves `eases` unfit for further use.
        eng::content::reflection::DefineEnum(typeid(eng::Ease), std::move(eases));
    }

    // timeLimit is the game's rule, not a scene value: it is left out on purpose.
    Reflect<PlayerController>()
        .Field("onFirstMoveMade", &PlayerController::onFirstMoveMade)
        .Field("playerState", &PlayerController::playerState)
        .Field("cameraIndex", &PlayerController::cameraIndex)
        .Field("easeType", &PlayerController::easeType)
        .Field("gameController", &PlayerController::gameController)
        .Field("effectController", &PlayerController::effectController)
        .Field("cameraController", &PlayerController::cameraController)
        .Field("rb", &PlayerController::rb)
        .Field("animator", &PlayerController::animator)
        .Field("force", &PlayerController::force)
        .Field("magnetRight", &PlayerController::magnetRight)
        .Field("magnetLeft", &PlayerController::magnetLeft)
        .Field("aligning", &PlayerController::aligning)
        .Field("alignDeltaTime", &PlayerController::alignDeltaTime)
        .Field("targetConnector", &PlayerController::targetConnector)
        .Field("activeMagnet", &PlayerController::activeMagnet)
        .Field("currStickable", &PlayerController::currStickable)
        .Field("mainDotright", &PlayerController::mainDotright)
        .Field("mainDotleft", &PlayerController::mainDotleft)
        .Field("timeCounter", &PlayerController::timeCounter)
        .Field("timerActive", &PlayerController::timerActive)
        .Field("cameraShake", &PlayerController::cameraShake)
        .Method("Align", &PlayerController::Align)
        .Method("Kill", &PlayerController::Kill);

    // originalLayer is taken from the piece's own layer when it is first enabled.
    Reflect<Stickable>()
        .Field("onFirstStick", &Stickable::onFirstStick)
        .Method("SwitchLayer", &Stickable::SwitchLayer);
    // Adds no names of its own: onFirstStick and SwitchLayer come from Stickable.
    Reflect<StaticStickable>().Inherit<Stickable>();
    // Rotator::Init reads both values when it builds its endless tween, so they must be loaded
    // before it runs. The defaults, -90 degrees in 3 seconds, give 30 degrees a second; a duration
    // of 6 would halve that.
    Reflect<Rotator>()
        .Inherit<Stickable>()
        .Field("duration", &Rotator::duration)
        .Field("rotation", &Rotator::rotation);
    // Inherits through two levels: duration and rotation from Rotator, and Stickable's names
    // through it.
    Reflect<Rotator180>().Inherit<Rotator>();
    // Has no Inherit, so Stickable's names are not offered for a saw.
    Reflect<MovingSaw>()
        .Field("loop", &MovingSaw::loop)
        .Field("distance", &MovingSaw::distance)
        .Field("slideTime", &MovingSaw::slideTime)
        .Field("restTime", &MovingSaw::restTime)
        .Field("delay", &MovingSaw::delay);
    // Has no fields to set, but the type itself still has to be known to reflection.
    Reflect<Obstacle>();
    Reflect<ObjectCatcher>().Field("splashHeight", &ObjectCatcher::splashHeight);
    Reflect<FallWatch>().Field("stopAbove", &FallWatch::stopAbove).Field("fallen", &FallWatch::fallen);

    Reflect<EffectController>()
        .Field("splashPrefab", &EffectController::splashPrefab)
        .Field("enemySplashPrefab", &EffectController::enemySplashPrefab)
        .Field("deathParticles", &EffectController::deathParticles)
        .Field("collectParticles", &EffectController::collectParticles)
        .Field("sparkParticles", &EffectController::sparkParticles)
        .Field("smokeParticles", &EffectController::smokeParticles);
    // PlayBloodSound is listed as a method, so it can be found by name as well as called from C++.
    Reflect<AudioController>()
        .Field("bloodSound", &AudioController::bloodSound)
        .Field("audioSources", &AudioController::audioSources)
        .Method("PlayBloodSound", &AudioController::PlayBloodSound);
}
