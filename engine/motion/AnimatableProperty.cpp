// The registry of keyable component properties.
#include "motion/AnimatableProperty.h"

#include <map>

namespace eng {
namespace {

// Built on first use, so registration works even from another file's static initializer, whatever
// the initialization order.
std::map<std::string, AnimatableProperty>& Registry() {
    static std::map<std::string, AnimatableProperty> r;
    return r;
}

// Stores under "type.property", the same key that FindAnimatableProperty builds; the two must stay
// alike. A second registration overwrites the entry, including its value type.
void Put(const std::string& type, const std::string& prop, AnimValueType vt,
         std::function<void(Component&, const Vec4&)> set) {
    Registry()[type + "." + prop] = AnimatableProperty{vt, std::move(set)};
}

}  // namespace

// The overloads wrap setters of different types into one Vec4 signature, so that a player can
// apply a sampled value without knowing its type. A float travels in x, and the other components
// are ignored.
void RegisterAnimatableProperty(const std::string& componentType, const std::string& property,
                                std::function<void(Component&, float)> setter) {
    Put(componentType, property, AnimValueType::Float,
        [s = std::move(setter)](Component& c, const Vec4& v) { s(c, v.x); });
}
void RegisterAnimatableProperty(const std::string& componentType, const std::string& property,
                                std::function<void(Component&, const Color&)> setter) {
    Put(componentType, property, AnimValueType::Color,
        [s = std::move(setter)](Component& c, const Vec4& v) { s(c, v); });
}
void RegisterAnimatableProperty(const std::string& componentType, const std::string& property,
                                std::function<void(Component&, const Vec3&)> setter) {
    Put(componentType, property, AnimValueType::Vec3,
        [s = std::move(setter)](Component& c, const Vec4& v) { s(c, Vec3(v)); });
}
void RegisterAnimatableFlag(const std::string& componentType, const std::string& property,
                            std::function<void(Component&, bool)> setter) {
    // Bool keys are parsed to 0 or 1, so the threshold lies midway; exactly 0.5 counts as false.
    Put(componentType, property, AnimValueType::Bool,
        [s = std::move(setter)](Component& c, const Vec4& v) { s(c, v.x > 0.5f); });
}

// Entries are not erased and map nodes do not move, so a caller may keep the pointer;
// re-registering the property changes what it points to.
const AnimatableProperty* FindAnimatableProperty(const std::string& componentType,
                                                 const std::string& property) {
    auto& r = Registry();
    auto it = r.find(componentType + "." + property);
    return it == r.end() ? nullptr : &it->second;
}

}  // namespace eng
