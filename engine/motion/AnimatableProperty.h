// The properties that animation clips can key, by (component type name, property name).
// Transform.localPosition / localEulerAngles / localScale and GameObject.active are built in;
// other modules register theirs ("CanvasGroup.alpha", "Image.color",
// "MeshRenderer.material._Color", ...) at start-up, before clips are played.
#pragma once

#include <functional>
#include <string>

#include "core/Math.h"
#include "motion/AnimationClip.h"

namespace eng {

class Component;

struct AnimatableProperty {
    AnimValueType type = AnimValueType::Float;
    /// Sets the sampled value (x for floats and bools, xyz, rgba) on the component.
    std::function<void(Component&, const Vec4&)> set;
};

/// Registers (or replaces) a keyable property. The component is found on the curve's object by
/// its type name (Component::TypeName()).
void RegisterAnimatableProperty(const std::string& componentType, const std::string& property,
                                std::function<void(Component&, float)> setter);
void RegisterAnimatableProperty(const std::string& componentType, const std::string& property,
                                std::function<void(Component&, const Color&)> setter);
void RegisterAnimatableProperty(const std::string& componentType, const std::string& property,
                                std::function<void(Component&, const Vec3&)> setter);
/// A true/false property (its own name: a float setter would take bools too).
void RegisterAnimatableFlag(const std::string& componentType, const std::string& property,
                            std::function<void(Component&, bool)> setter);

/// The registered property, or nullptr.
const AnimatableProperty* FindAnimatableProperty(const std::string& componentType,
                                                 const std::string& property);

}  // namespace eng
