// Reflection: for every registered type (component or plain record) its fields by name, each
// able to read itself from JSON, write itself back, compare, and repoint references after an
// instantiation; and for component types the methods that events in files may call.
//
// Register types with content::Reflect<T>() (see TypeBuilder.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "content/Json.h"
#include "content/ReadContext.h"
#include "core/Handle.h"

namespace eng {
class Component;
struct ComponentType;
class GameObject;
}  // namespace eng

namespace eng::content {

/// One field of a reflected type. `self` is always a pointer to the reflected type itself.
class Field {
  public:
    explicit Field(std::string name) : name_(std::move(name)) {}
    virtual ~Field() = default;
    const std::string& name() const { return name_; }

    virtual void Read(const Json& j, void* self, ReadContext& c) const = 0;
    virtual Json Write(const void* self, WriteContext& w) const = 0;
    virtual bool Equal(const void* a, const void* b) const = 0;
    virtual void Remap(void* self, const RemapTable& map) const = 0;
    /// The C++ type of the value (Vec3, float, ...).
    virtual const std::type_info& valueType() const = 0;

    /// Typed access by value (for animation and tools); false when V is not the field's type.
    template <class V>
    bool Set(void* self, const V& v) const {
        return SetErased(self, &v, typeid(V));
    }
    template <class V>
    std::optional<V> Get(const void* self) const {
        V v{};
        if (!GetErased(self, &v, typeid(V))) return std::nullopt;
        return v;
    }

  protected:
    virtual bool SetErased(void* self, const void* value, const std::type_info& type) const = 0;
    virtual bool GetErased(const void* self, void* out, const std::type_info& type) const = 0;

  private:
    std::string name_;
};

/// The argument of an event call.
enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* ArgKindName(ArgKind kind);

struct EventArg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int32_t i = 0;
    float f = 0.0f;
    std::string s;
    Ref<GameObject> object;
};

/// A method that files may call: no argument or one bool/int/float/string/object argument.
struct Method {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void* self, const EventArg& arg)> invoke;
};

class TypeReflection {
  public:
    std::string name;
    const std::type_info* info = nullptr;
    /// Set for component types.
    const ComponentType* component = nullptr;
    /// For component types: the Component* to self conversion.
    void* (*fromComponent)(Component*) = nullptr;
    /// A default-made value, for writing only what differs (made on first use).
    std::function<std::shared_ptr<void>()> makeDefault;

    std::vector<std::shared_ptr<const Field>> fields;
    std::vector<Method> methods;

    const Field* FindField(std::string_view name) const;
    const Method* FindMethod(std::string_view name) const;
    std::vector<std::string> FieldNames() const;
    std::vector<std::string> MethodNames() const;

    /// Reads a JSON object of fields into self; `skip` names keys handled by the caller.
    void ReadFields(const Json& j, void* self, ReadContext& c,
                    std::initializer_list<std::string_view> skip = {}) const;
    /// Writes the fields into out: all of them, or those that differ from `base` when given.
    void WriteFields(const void* self, WriteContext& w, Json& out,
                     const void* base = nullptr) const;
    bool FieldsEqual(const void* a, const void* b) const;
    void RemapFields(void* self, const RemapTable& map) const;
    /// The default value (null when the type cannot be default-made).
    const void* DefaultValue() const;

  private:
    mutable std::shared_ptr<void> default_;
};

namespace reflection {
/// Creates or clears the reflection of a type (re-registering starts over).
TypeReflection& Define(const std::type_info& info, const std::string& name);
const TypeReflection* Find(std::string_view name);
const TypeReflection* Find(const std::type_info& info);
template <class T>
const TypeReflection* Of() {
    return Find(typeid(T));
}
/// The reflection of a component's own type.
const TypeReflection* Of(const Component& c);
std::vector<std::string> Names();
}  // namespace reflection

/// Enumerations by value name: names and numbers.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
    const std::string* NameOf(int64_t v) const;
    std::optional<int64_t> ValueOf(std::string_view n) const;
};
namespace reflection {
void DefineEnum(const std::type_info& info, EnumInfo info2);
const EnumInfo* FindEnum(const std::type_info& info);
}  // namespace reflection

/// Layer and tag names known to content checks.
namespace tags {
/// Tags a file may use; "Untagged" and "MainCamera" are always known.
void Add(std::string_view tag);
bool Known(std::string_view tag);
std::vector<std::string> All();
}  // namespace tags

}  // namespace eng::content
