// Codecs: how each kind of field value is read from JSON, written back, compared and remapped.
//   bool, int32, uint32, float, string          JSON booleans, numbers, strings
//   enums                                       value name ("LEVEL_PLAYING") or number
//   Vec2/Vec3/Vec4                              [x, y] / [x, y, z] / [x, y, z, w]
//   Quat                                        Euler degrees [x, y, z] (Z, then X, then Y)
//   colours (FieldHint::Color)                  [r, g, b], [r, g, b, a] or "#rrggbb[aa]"
//   layer masks (FieldHint::LayerMask)          ["StickableRed", "Finish"] or a number
//   Ref<GameObject/Transform/component>         "Path/In/File", "prefabs/x.prefab.json" or null;
//                                               {"object": path, "component": "Type"}
//   const T*, shared_ptr<const T>, AssetRef     assets: "path/under/assets.json" or null
//   std::vector<T>                              arrays
//   reflected records                           objects of fields
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "content/Asset.h"
#include "content/ContentError.h"
#include "content/Reflection.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/TypeName.h"

namespace eng::content {

// Selects a reading that the field's C++ type does not: ColorCodec and LayerMaskCodec below are
// separate structs, not specialisations of Codec.
enum class FieldHint { None, Color, LayerMask };

namespace detail {
// The noreturn attribute lets functions with a result, such as ReadInteger, end on this call
// without a return statement.
[[noreturn]] void Expected(ReadContext& c, std::string_view what, const Json& got);
float ReadFloat(const Json& j, ReadContext& c);
int64_t ReadInteger(const Json& j, ReadContext& c, int64_t lo, int64_t hi);
Json FloatJson(float f);
void ReadFloats(const Json& j, float* out, int n, ReadContext& c);
Json FloatsJson(const float* v, int n);
bool LooksLikeAssetPath(std::string_view s);
/// Loads the asset a JSON string names; errors carry the current JSON path.
const Asset* LoadAssetAt(const Json& j, ReadContext& c);
GameObject& TemplateRootAt(const std::string& path, ReadContext& c);
/// The prefab asset at path (loaded now if need be); fails at c's place otherwise.
const PrefabAsset& PrefabAt(const std::string& path, ReadContext& c);
Json AssetPathJson(const void* assetOrValue, WriteContext& w);
// Returns the message instead of failing, because a reference may be resolved after the reader has
// moved on from its place in the file.
std::string NoComponent(const GameObject& go, const std::string& type);
Component* FindComponentNamed(const GameObject& go, std::string_view type);
}  // namespace detail

/// The record codec: any reflected class type not covered below.
template <class T, class Enable = void>
struct Codec {
    // Stops the build for a scalar or pointer type without a specialisation below. A class type
    // compiles in any case, and whether it is reflected shows only at run time.
    static_assert(std::is_class_v<T>, "this field type has no codec");
    static void Read(const Json& j, T& v, ReadContext& c) {
        const TypeReflection* r = reflection::Of<T>();
        if (!r) c.Fail("type '" + TypeNameOf<T>() + "' is not reflected");
        r->ReadFields(j, &v, c);
    }
    // Without reflection the result is an empty object, whereas Read fails for the same type.
    static Json Write(const T& v, WriteContext& w) {
        Json o = Json::object();
        if (const TypeReflection* r = reflection::Of<T>()) r->WriteFields(&v, w, o);
        return o;
    }
    static bool Equal(const T& a, const T& b) {
        const TypeReflection* r = reflection::Of<T>();
        // A type without reflection has no fields to compare, so two values of it count as equal.
        return !r || r->FieldsEqual(&a, &b);
    }
    // Passes the table on to the fields, which is how references nested inside records get
    // remapped.
    static void Remap(T& v, const RemapTable& m) {
        if (const TypeReflection* r = reflection::Of<T>()) r->RemapFields(&v, m);
    }
};

template <>
struct Codec<bool> {
    static void Read(const Json& j, bool& v, ReadContext& c) {
        if (!j.is_boolean()) detail::Expected(c, "true or false", j);
        v = j.get<bool>();
    }
    static Json Write(bool v, WriteContext&) { return v; }
    static bool Equal(bool a, bool b) { return a == b; }
    static void Remap(bool&, const RemapTable&) {}
};

template <class I>
struct IntegerCodec {
    static void Read(const Json& j, I& v, ReadContext& c) {
        v = static_cast<I>(detail::ReadInteger(j, c, std::numeric_limits<I>::min(),
                                               std::numeric_limits<I>::max()));
    }
    static Json Write(I v, WriteContext&) { return v; }
    static bool Equal(I a, I b) { return a == b; }
    static void Remap(I&, const RemapTable&) {}
};
// Inheriting gives the type its own specialisation; without it the record codec would be chosen
// and its static_assert would stop the build.
template <>
struct Codec<int32_t> : IntegerCodec<int32_t> {};
template <>
struct Codec<uint32_t> : IntegerCodec<uint32_t> {};

template <>
struct Codec<float> {
    static void Read(const Json& j, float& v, ReadContext& c) { v = detail::ReadFloat(j, c); }
    static Json Write(float v, WriteContext&) { return detail::FloatJson(v); }
    // Exact comparison without a tolerance. A NaN is unequal even to itself.
    static bool Equal(float a, float b) { return a == b; }
    static void Remap(float&, const RemapTable&) {}
};

template <>
struct Codec<std::string> {
    static void Read(const Json& j, std::string& v, ReadContext& c) {
        if (!j.is_string()) detail::Expected(c, "a string", j);
        v = j.get<std::string>();
    }
    static Json Write(const std::string& v, WriteContext&) { return v; }
    static bool Equal(const std::string& a, const std::string& b) { return a == b; }
    static void Remap(std::string&, const RemapTable&) {}
};

// N is both the vector's size and the required array length, so a Vec2 field given three numbers
// fails instead of ignoring the last one.
template <int N>
struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(const Json& j, V& v, ReadContext& c) { detail::ReadFloats(j, &v[0], N, c); }
    static Json Write(const V& v, WriteContext&) { return detail::FloatsJson(&v[0], N); }
    static bool Equal(const V& a, const V& b) { return a == b; }
    static void Remap(V&, const RemapTable&) {}
};
template <>
struct Codec<Vec2> : VecCodec<2> {};
template <>
struct Codec<Vec3> : VecCodec<3> {};
template <>
struct Codec<Vec4> : VecCodec<4> {};

/// Rotations are Euler degrees in files.
template <>
struct Codec<Quat> {
    static void Read(const Json& j, Quat& v, ReadContext& c);
    static Json Write(const Quat& v, WriteContext&);
    // Exact comparison. Write goes through rounded degrees, so a rotation that was written and
    // read again may differ slightly and compare unequal.
    static bool Equal(const Quat& a, const Quat& b) { return a == b; }
    static void Remap(Quat&, const RemapTable&) {}
};

// Reading accepts several forms, but writing gives one: four numbers with alpha included. A colour
// read from "#ff0000" is written as [1, 0, 0, 1].
struct ColorCodec {
    static void Read(const Json& j, Color& v, ReadContext& c);
    static Json Write(const Color& v, WriteContext&) { return detail::FloatsJson(&v[0], 4); }
    static bool Equal(const Color& a, const Color& b) { return a == b; }
    static void Remap(Color&, const RemapTable&) {}
};

// M can be any type that casts to and from uint32_t. The work is done by the two plain functions
// declared below, so the layer name lookup is compiled once in Codec.cpp and not for each M.
template <class M>
struct LayerMaskCodec {
    static void Read(const Json& j, M& v, ReadContext& c) { v = static_cast<M>(ReadMask(j, c)); }
    static Json Write(const M& v, WriteContext&) { return WriteMask(static_cast<uint32_t>(v)); }
    static bool Equal(const M& a, const M& b) { return a == b; }
    static void Remap(M&, const RemapTable&) {}
    static uint32_t ReadMask(const Json& j, ReadContext& c);
    static Json WriteMask(uint32_t mask);
};
// Both declarations must stand before the member bodies that follow: those calls have no argument
// that depends on M, so the compiler looks the names up where the template is defined.
uint32_t ReadLayerMask(const Json& j, ReadContext& c);
Json WriteLayerMask(uint32_t mask);
template <class M>
uint32_t LayerMaskCodec<M>::ReadMask(const Json& j, ReadContext& c) {
    return ReadLayerMask(j, c);
}
template <class M>
Json LayerMaskCodec<M>::WriteMask(uint32_t mask) {
    return WriteLayerMask(mask);
}

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static void Read(const Json& j, E& v, ReadContext& c) {
        const EnumInfo* info = reflection::FindEnum(typeid(E));
        // A string for an enum without registered names skips this branch and fails further down,
        // where the message then asks for a number only.
        if (j.is_string() && info) {
            std::string name = j.get<std::string>();
            if (auto value = info->ValueOf(name)) {
                v = static_cast<E>(*value);
                return;
            }
            std::vector<std::string> names;
            for (auto& [n, x] : info->values) names.push_back(n);
            c.Fail("unknown value '" + name + "' of " + info->name + DidYouMean(name, names));
        }
        if (!j.is_number_integer())
            detail::Expected(c, info ? "a value name or a number" : "a number", j);
        // The range is that of the underlying type, not of the named values, so a number without a
        // name is accepted.
        v = static_cast<E>(detail::ReadInteger(j, c, std::numeric_limits<U>::min(),
                                               std::numeric_limits<U>::max()));
    }
    // A value without a name is written as its number, which Read accepts, so it is not lost on
    // the way through a file.
    static Json Write(E v, WriteContext&) {
        if (const EnumInfo* info = reflection::FindEnum(typeid(E)))
            if (const std::string* n = info->NameOf(static_cast<int64_t>(v))) return *n;
        return static_cast<int64_t>(v);
    }
    static bool Equal(E a, E b) { return a == b; }
    static void Remap(E&, const RemapTable&) {}
};

template <class U>
struct Codec<std::vector<U>, void> {
    static void Read(const Json& j, std::vector<U>& v, ReadContext& c) {
        if (!j.is_array()) detail::Expected(c, "an array", j);
        // Clearing first makes resize build every element anew. Otherwise old elements would
        // survive, and a record that leaves out a field could keep the value from before.
        v.clear();
        // The full size is set before any element is read. The Ref codec keeps the address of its
        // field for later, and growing the vector step by step would move the elements and leave
        // those addresses dangling.
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            PathStep step(c, i);
            // std::vector<bool> hands out proxy objects, which cannot bind to the bool& that Read
            // takes, so the value goes through a local.
            if constexpr (std::is_same_v<U, bool>) {
                bool b = false;
                Codec<bool>::Read(j[i], b, c);
                v[i] = b;
            } else {
                Codec<U>::Read(j[i], v[i], c);
            }
        }
    }
    static Json Write(const std::vector<U>& v, WriteContext& w) {
        Json a = Json::array();
        for (size_t i = 0; i < v.size(); ++i) a.push_back(Codec<U>::Write(v[i], w));
        return a;
    }
    // Order counts, and elements are compared by their own codec, so references inside them
    // compare by identity.
    static bool Equal(const std::vector<U>& a, const std::vector<U>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Codec<U>::Equal(a[i], b[i])) return false;
        return true;
    }
    static void Remap(std::vector<U>& v, const RemapTable& m) {
        // Flags hold no references, and the proxies of std::vector<bool> would not bind to U& in
        // the loop.
        if constexpr (!std::is_same_v<U, bool>)
            for (U& x : v) Codec<U>::Remap(x, m);
    }
};

/// References to objects and components of the same file, or to templates by asset path.
template <class U>
struct Codec<Ref<U>, void> {
    static_assert(std::is_base_of_v<GameObject, U> || std::is_base_of_v<Component, U>,
                  "Ref fields point at objects or components");

    // Points v at go or at one of its components and returns an empty string, or returns the
    // problem as text and leaves v as it was. Read calls it at once for prefab templates and hands
    // it to DeferObject for objects of the file. The component name plays no part when U is
    // GameObject or Transform.
    static std::string Assign(Ref<U>& v, GameObject& go, const std::string& component) {
        if constexpr (std::is_same_v<U, GameObject>) {
            v = &go;
        } else if constexpr (std::is_same_v<U, Transform>) {
            v = &go.transform();
        } else {
            U* t = nullptr;
            if (component.empty()) {
                t = go.GetComponent<U>();
                if (!t) return detail::NoComponent(go, TypeNameOf<U>());
            } else {
                // The lookup goes by exact type name, and the cast then checks that the component
                // found really is a U. A component of the right name but an unrelated type is
                // reported as missing too.
                t = dynamic_cast<U*>(detail::FindComponentNamed(go, component));
                if (!t) return detail::NoComponent(go, component);
            }
            v = t;
        }
        return {};
    }

    static void Read(const Json& j, Ref<U>& v, ReadContext& c) {
        // The field is null from here until the reference is resolved, so a failed read leaves no
        // old target behind.
        v = nullptr;
        if (j.is_null()) return;
        std::string path, component;
        if (j.is_string()) {
            path = j.get<std::string>();
        } else if (j.is_object() && j.contains("object") && j["object"].is_string()) {
            path = j["object"].get<std::string>();
            if (j.contains("component")) {
                if (!j["component"].is_string()) {
                    PathStep s(c, "component");
                    detail::Expected(c, "a component type name", j["component"]);
                }
                component = j["component"].get<std::string>();
            }
            // Extra keys are refused so that a misspelt "component" causes an error and does not
            // silently fall back to the first match.
            for (auto it = j.begin(); it != j.end(); ++it)
                if (it.key() != "object" && it.key() != "component")
                    c.Fail("unknown key '" + it.key() +
                           "' in a reference (expected 'object', 'component')");
        } else {
            detail::Expected(c, "an object path, a prefab path or null", j);
        }
        // A path ending in .json is resolved now, against the root object of that prefab; other
        // paths name objects of the file being read.
        if (detail::LooksLikeAssetPath(path)) {
            std::string problem = Assign(v, detail::TemplateRootAt(path, c), component);
            if (!problem.empty()) c.Fail(problem);
            return;
        }
        // The object may not have been built yet, so the assignment waits. The lambda holds the
        // address of the field, which therefore must not move or go away before it runs; the
        // component name is copied because the local ends with this call.
        Ref<U>* target = &v;
        c.DeferObject(
            path, [target, component](GameObject& go) { return Assign(*target, go, component); });
    }

    static Json Write(const Ref<U>& v, WriteContext& w) {
        U* p = v.get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<U, GameObject>) {
            return w.ObjectReference(p);
        } else {
            GameObject* owner = p->owner();
            Json path = w.ObjectReference(owner);
            if constexpr (std::is_same_v<U, Transform>) {
                return path;
            } else {
                // The bare path is enough only if reading it would find p again, that is, if p is
                // what GetComponent<U> returns. When another component that is also a U comes
                // first on the object, the type name is written as well. A null path is passed on,
                // as there is no object to name.
                if (path.is_null() || owner->template GetComponent<U>() == p) return path;
                return Json{{"object", path}, {"component", p->TypeName()}};
            }
        }
    }
    static bool Equal(const Ref<U>& a, const Ref<U>& b) { return a.get() == b.get(); }
    static void Remap(Ref<U>& v, const RemapTable& m) {
        if (U* p = v.get()) {
            // The table is keyed by Object address, hence the cast of p to that base. A target
            // that is not in the table stays as it is, and a replacement that is not a U leaves
            // the reference null.
            auto it = m.find(static_cast<const Object*>(p));
            if (it != m.end()) v = dynamic_cast<U*>(it->second);
        }
    }
};

/// Assets by path: `const T*` for an Asset subclass or for the value of a ValueAsset<T>.
template <class U>
struct Codec<const U*, void> {
    static void Read(const Json& j, const U*& v, ReadContext& c) {
        v = nullptr;
        if (j.is_null()) return;
        const Asset* a = detail::LoadAssetAt(j, c);
        // An Asset subclass yields the asset itself, any other type the value inside a
        // ValueAsset<U>. In the second case the pointer leads into the asset, so in both it is
        // good only as long as the database keeps that asset.
        if constexpr (std::is_base_of_v<Asset, U>) {
            v = dynamic_cast<const U*>(a);
        } else {
            if (auto* va = dynamic_cast<const ValueAsset<U>*>(a)) v = &va->value;
        }
        // Reached for an asset of the wrong kind. A path that does not load has already failed in
        // LoadAssetAt, so a can be used for the message.
        if (!v)
            c.Fail("asset '" + a->path() + "' is a " + a->kind() + ", expected a " +
                   TypeNameOf<U>());
    }
    static Json Write(const U* v, WriteContext& w) { return detail::AssetPathJson(v, w); }
    // Compares addresses, not contents or paths. After a reload, the replaced asset and the fresh
    // one from the same path are unequal.
    static bool Equal(const U* a, const U* b) { return a == b; }
    static void Remap(const U*&, const RemapTable&) {}
};

/// Assets by path held as `std::shared_ptr<const T>`: a non-owning pointer (the database owns).
template <class U>
struct Codec<std::shared_ptr<const U>, void> {
    static void Read(const Json& j, std::shared_ptr<const U>& v, ReadContext& c) {
        const U* p = nullptr;
        Codec<const U*>::Read(j, p, c);
        // This constructor shares ownership with an empty pointer, so get() gives p while nothing
        // is counted, and the last copy to go deletes nothing. Holding one does not keep the asset
        // alive.
        v = std::shared_ptr<const U>(std::shared_ptr<const U>(), p);
    }
    static Json Write(const std::shared_ptr<const U>& v, WriteContext& w) {
        return detail::AssetPathJson(v.get(), w);
    }
    static bool Equal(const std::shared_ptr<const U>& a, const std::shared_ptr<const U>& b) {
        return a.get() == b.get();
    }
    static void Remap(std::shared_ptr<const U>&, const RemapTable&) {}
};

// Takes an asset of any kind: unlike the typed pointers above, there is no check of what was
// loaded, so whoever uses the field has to look at the kind.
template <>
struct Codec<AssetRef> {
    static void Read(const Json& j, AssetRef& v, ReadContext& c) {
        v.asset = j.is_null() ? nullptr : detail::LoadAssetAt(j, c);
    }
    static Json Write(const AssetRef& v, WriteContext& w) {
        return detail::AssetPathJson(v.asset, w);
    }
    static bool Equal(const AssetRef& a, const AssetRef& b) { return a == b; }
    static void Remap(AssetRef&, const RemapTable&) {}
};

}  // namespace eng::content
