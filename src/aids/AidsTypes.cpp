// Reflection of the aids: the field names are the ones scene files use.
#include "aids/AidsTypes.h"

#include "aids/ActiveSwitch.h"
#include "aids/CursorLockHide.h"
#include "aids/DebugDrawLine.h"
#include "aids/DebugDrawSphere.h"
#include "aids/DebugDrawWireSphere.h"
#include "aids/DebugRotation.h"
#include "aids/FixMobileDepth.h"
#include "aids/JiggleBone.h"
#include "aids/PropDrawer.h"
#include "aids/PropDrawerMulti.h"
#include "aids/ResetPosition.h"
#include "aids/RotateSeeker.h"
#include "aids/ShadowDistance.h"
#include "aids/ShowDebugOverlay.h"
#include "aids/TransformTest.h"
#include "content/Reflect.h"
#include "render/RenderTypes.h"

// Ties the names used in scene files to the members of the small helper components, one statement
// per type. Strings and member pointers are paired by hand, so renaming a C++ member leaves files
// readable as long as its string is kept. Some types expose only settings, one also exposes
// methods, and several have no entries at all.
void RegisterAidsTypes() {
    using eng::content::Reflect;
    // No fields are chained on, so only the type itself is named and a file has nothing to set on
    // it.
    Reflect<DebugDrawLine>();
    Reflect<DebugDrawSphere>();
    Reflect<DebugDrawWireSphere>().Field("radius", &DebugDrawWireSphere::radius);
    Reflect<DebugRotation>();
    Reflect<TransformTest>();
    Reflect<ResetPosition>()
        .Field("distanceToReset", &ResetPosition::distanceToReset)
        .Field("startPosition", &ResetPosition::startPosition);
    Reflect<ShadowDistance>().Field("shadowDistance", &ShadowDistance::shadowDistance);
    Reflect<FixMobileDepth>();
    Reflect<CursorLockHide>();
    // The key is spelled "Speed" with a capital, unlike most others here, so changing its case to
    // match them would change the name files use.
    Reflect<RotateSeeker>().Field("Speed", &RotateSeeker::Speed).Field("trans", &RotateSeeker::trans);
    Reflect<ShowDebugOverlay>();
    // The target may stay unset, in which case the methods act on the component's own object. All
    // three take no arguments, so an event needs only the name: Toggle on an object whose own
    // active flag is true switches it off, and a second Toggle switches it on again, while
    // SwitchOn and SwitchOff give the same result however often they are called.
    Reflect<ActiveSwitch>()
        .Field("target", &ActiveSwitch::target)
        .Method("Toggle", &ActiveSwitch::Toggle)
        .Method("SwitchOn", &ActiveSwitch::SwitchOn)
        .Method("SwitchOff", &ActiveSwitch::SwitchOff);

    // The pose fields are working values (overwritten on creation and every frame); they are
    // listed so the inspector shows them live.
    Reflect<JiggleBone>()
        .Field("bounceFactor", &JiggleBone::bounceFactor)
        .Field("wobbleFactor", &JiggleBone::wobbleFactor)
        .Field("maxTranslation", &JiggleBone::maxTranslation)
        .Field("maxRotationDegrees", &JiggleBone::maxRotationDegrees)
        .Field("oldBoneWorldPosition", &JiggleBone::oldBoneWorldPosition)
        .Field("oldBoneWorldRotation", &JiggleBone::oldBoneWorldRotation)
        .Field("animatedBoneWorldPosition", &JiggleBone::animatedBoneWorldPosition)
        .Field("animatedBoneWorldRotation", &JiggleBone::animatedBoneWorldRotation)
        .Field("goalRotation", &JiggleBone::goalRotation)
        .Field("goalPosition", &JiggleBone::goalPosition);

    // The placement arrays are working state rebuilt from the children: not in files.
    Reflect<PropDrawer>()
        .Field("prefab", &PropDrawer::prefab)
        .Field("meshFilter", &PropDrawer::meshFilter)
        .Field("meshMaterial", &PropDrawer::meshMaterial);
    // The material key is "meshMaterials" here but "meshMaterial" on PropDrawer, so a block of
    // settings copied from one type to the other needs that key changed.
    Reflect<PropDrawerMulti>()
        .Field("prefab", &PropDrawerMulti::prefab)
        .Field("meshFilter", &PropDrawerMulti::meshFilter)
        .Field("meshMaterials", &PropDrawerMulti::meshMaterials)
        .Field("canDraw", &PropDrawerMulti::canDraw)
        .Field("updateBlocks", &PropDrawerMulti::updateBlocks);
}
