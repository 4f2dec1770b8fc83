// Reflection of the virtual-camera types: the field names are the ones scene files use.
#include "vcam/VcamTypes.h"

#include "content/Reflect.h"
#include "vcam/CameraBrain.h"
#include "vcam/FollowBody.h"
#include "vcam/ImpulseListener.h"
#include "vcam/ImpulseSource.h"
#include "vcam/LookAtAim.h"
#include "vcam/PerlinNoise.h"
#include "vcam/TargetGroup.h"
#include "vcam/VirtualCamera.h"

namespace eng::vcam {

// Builds the table that lets text in scene and prefab files reach the C++ members of the camera
// types. Each statement names one type, and the calls chained to it pair a string with a pointer
// to a member, so the compiler checks the pointer but not the string. Enumerations get label and
// value pairs, and components and the small records nested in them get fields. Methods are listed
// beside fields where something outside the code calls them by name. Nothing here reads a file or
// touches a live camera.
void RegisterVcamTypes() {
    using content::Reflect;
    // Each label is tied to its enumerator by name, not by position, so reordering the enumerators
    // in C++ leaves the labels right. A new enumerator needs its own pair here before a file can
    // name it.
    content::ReflectEnum<BlendStyle>({{"Cut", BlendStyle::Cut},
                                      {"EaseInOut", BlendStyle::EaseInOut},
                                      {"Linear", BlendStyle::Linear}});
    content::ReflectEnum<FollowBinding>(
        {{"World", FollowBinding::World}, {"LockToTarget", FollowBinding::LockToTarget}});

    // Only settings are listed. The built state, the snap flag, the frame stamp and the activation
    // serial stay out because OnEnable and UpdateCameraState set them at run time.
    // InvalidatePreviousState is bound as a method so that a caller holding only its name can make
    // the next update snap.
    Reflect<VirtualCamera>()
        .Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("fieldOfView", &VirtualCamera::fieldOfView)
        .Field("fitAspect", &VirtualCamera::fitAspect)
        .Method("InvalidatePreviousState", &VirtualCamera::InvalidatePreviousState);
    Reflect<CameraBrain>()
        .Field("defaultBlendTime", &CameraBrain::defaultBlendTime)
        .Field("defaultBlendStyle", &CameraBrain::defaultBlendStyle);
    Reflect<FollowBody>()
        .Field("followOffset", &FollowBody::followOffset)
        .Field("bindingMode", &FollowBody::bindingMode)
        .Field("damping", &FollowBody::damping)
        .Field("frameGroup", &FollowBody::frameGroup)
        .Field("framingAspect", &FollowBody::framingAspect)
        .Field("safeArea", &FollowBody::safeArea)
        .Field("maxBackOff", &FollowBody::maxBackOff);
    Reflect<SafeArea>()
        .Field("left", &SafeArea::left)
        .Field("bottom", &SafeArea::bottom)
        .Field("right", &SafeArea::right)
        .Field("top", &SafeArea::top);
    Reflect<LookAtAim>()
        .Field("trackedObjectOffset", &LookAtAim::trackedObjectOffset)
        .Field("damping", &LookAtAim::damping)
        .Field("worldUp", &LookAtAim::worldUp);
    // The record type of the entries in PerlinNoise::channels, registered on its own because the
    // vector holds whole records, not plain numbers.
    Reflect<NoiseChannel>()
        .Field("frequency", &NoiseChannel::frequency)
        .Field("positionAmplitude", &NoiseChannel::positionAmplitude)
        .Field("rotationAmplitude", &NoiseChannel::rotationAmplitude);
    // The running noise time is private and left out, so a file sets the pattern and its speed but
    // not the moment within it.
    Reflect<PerlinNoise>()
        .Field("amplitudeGain", &PerlinNoise::amplitudeGain)
        .Field("frequencyGain", &PerlinNoise::frequencyGain)
        .Field("channels", &PerlinNoise::channels)
        .Field("seed", &PerlinNoise::seed);
    Reflect<TargetGroupMember>()
        .Field("target", &TargetGroupMember::target)
        .Field("weight", &TargetGroupMember::weight)
        .Field("radius", &TargetGroupMember::radius);
    Reflect<TargetGroup>().Field("members", &TargetGroup::members);
    // The cast picks the GenerateImpulse that takes no arguments and returns nothing. The bare
    // address of an overloaded method would not tell the template which one to bind.
    Reflect<ImpulseSource>()
        .Field("duration", &ImpulseSource::duration)
        .Field("amplitude", &ImpulseSource::amplitude)
        .Field("frequency", &ImpulseSource::frequency)
        .Field("direction", &ImpulseSource::direction)
        .Field("dissipationDistance", &ImpulseSource::dissipationDistance)
        .Method("GenerateImpulse",
                static_cast<void (ImpulseSource::*)()>(&ImpulseSource::GenerateImpulse))
        .Method("GenerateImpulseWithForce", &ImpulseSource::GenerateImpulseWithForce);
    Reflect<ImpulseListener>().Field("gain", &ImpulseListener::gain);
}

}  // namespace eng::vcam
