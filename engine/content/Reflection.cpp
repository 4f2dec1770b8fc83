/*
 * Keeps the process-wide tables through which a type's fields, methods and enumeration names are
 * found at run time. Define and DefineEnum fill an entry, and the Find functions return pointers
 * into it. The TypeReflection members then walk the field list in registration order and let each
 * Field work on an untyped self pointer. Registration has to come first, since looking up an
 * unregistered type gives null. A separate list holds the known tags.
 */
#include "content/Reflection.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "content/Codec.h"
#include "core/Component.h"

namespace eng::content {

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "a boolean";
        case ArgKind::Int:
            return "an integer";
        case ArgKind::Float:
            return "a number";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object";
    }
    return "?";
}

// The first match wins, so when an inherited field and a later one share a name, the one
// registered earlier is found.
const Field* TypeReflection::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f->name() == n) return f.get();
    return nullptr;
}

const Method* TypeReflection::FindMethod(std::string_view n) const {
    for (const Method& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

std::vector<std::string> TypeReflection::FieldNames() const {
    std::vector<std::string> out;
    for (const auto& f : fields) out.push_back(f->name());
    return out;
}

std::vector<std::string> TypeReflection::MethodNames() const {
    std::vector<std::string> out;
    for (const Method& m : methods) out.push_back(m.name);
    return out;
}

// Fields that j does not mention keep the value self already has. A failure throws at once,
// leaving the fields read before it changed.
void TypeReflection::ReadFields(const Json& j, void* self, ReadContext& c,
                                std::initializer_list<std::string_view> skip) const {
    if (!j.is_object()) detail::Expected(c, "an object of " + name + " fields", j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
        // The step is pushed before the lookup so that an unknown key is reported at its own
        // pointer, not at its parent's.
        PathStep step(c, key);
        const Field* f = FindField(key);
        if (!f)
            c.Fail(fmt::format("unknown field '{}' on {}{}", key, name,
                               DidYouMean(key, FieldNames())));
        f->Read(it.value(), self, c);
    }
}

// Keys already in out stay unless a field has the same name. A base must be of this same type,
// because Equal reads both pointers as one.
void TypeReflection::WriteFields(const void* self, WriteContext& w, Json& out,
                                 const void* base) const {
    for (const auto& f : fields) {
        if (base && f->Equal(self, base)) continue;
        out[f->name()] = f->Write(self, w);
    }
}

bool TypeReflection::FieldsEqual(const void* a, const void* b) const {
    for (const auto& f : fields)
        if (!f->Equal(a, b)) return false;
    return true;
}

void TypeReflection::RemapFields(void* self, const RemapTable& map) const {
    for (const auto& f : fields) f->Remap(self, map);
}

const void* TypeReflection::DefaultValue() const {
    if (!default_ && makeDefault) default_ = makeDefault();
    return default_.get();
}

namespace reflection {
namespace {
// byName owns the reflections and byType only points at them, so each type needs a name of its
// own. The transparent std::less<> lets Find search with a string_view without building a string.
struct Registry {
    std::map<std::string, std::unique_ptr<TypeReflection>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeReflection*> byType;
    std::unordered_map<std::type_index, EnumInfo> enums;
};
// Never destroyed: default values of component types hold engine handles, and the handle table
// may be gone by the time statics are torn down at exit.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}
}  // namespace

// A type that is already known keeps its address, its first name and its makeDefault; the name
// passed in is then ignored.
TypeReflection& Define(const std::type_info& info, const std::string& name) {
    Registry& r = registry();
    auto it = r.byType.find(std::type_index(info));
    if (it != r.byType.end()) {
        // Start over, in place: other reflections may hold its fields already (Inherit).
        TypeReflection& t = *it->second;
        t.fields.clear();
        t.methods.clear();
        return t;
    }
    auto owned = std::make_unique<TypeReflection>();
    owned->name = name;
    owned->info = &info;
    // The reference outlives the move below, since moving the unique_ptr leaves the object where
    // it is.
    TypeReflection& t = *owned;
    r.byName[name] = std::move(owned);
    r.byType[std::type_index(info)] = &t;
    return t;
}

const TypeReflection* Find(std::string_view name) {
    auto& m = registry().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.get();
}

const TypeReflection* Find(const std::type_info& info) {
    auto& m = registry().byType;
    auto it = m.find(std::type_index(info));
    return it == m.end() ? nullptr : it->second;
}

const TypeReflection* Of(const Component& c) {
    return Find(*c.type().info);
}

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [n, t] : registry().byName) out.push_back(n);
    return out;
}

// A repeated definition replaces the contents in place, so a pointer from FindEnum stays usable
// but shows the new values.
void DefineEnum(const std::type_info& info, EnumInfo e) {
    registry().enums[std::type_index(info)] = std::move(e);
}

const EnumInfo* FindEnum(const std::type_info& info) {
    auto& m = registry().enums;
    auto it = m.find(std::type_index(info));
    return it == m.end() ? nullptr : &it->second;
}
}  // namespace reflection

// Several names may share a number. With {"Off", 0} and {"None", 0}, NameOf(0) gives "Off", while
// ValueOf accepts both.
const std::string* EnumInfo::NameOf(int64_t v) const {
    for (auto& [n, x] : values)
        if (x == v) return &n;
    return nullptr;
}

std::optional<int64_t> EnumInfo::ValueOf(std::string_view n) const {
    for (auto& [name, x] : values)
        if (name == n) return x;
    return std::nullopt;
}

namespace tags {
namespace {
// Built on first use, so tags can be added even during static initialisation.
std::vector<std::string>& list() {
    static std::vector<std::string> l{"Untagged", "MainCamera"};
    return l;
}
}  // namespace
void Add(std::string_view tag) {
    if (!Known(tag)) list().emplace_back(tag);
}
bool Known(std::string_view tag) {
    for (const std::string& t : list())
        if (t == tag) return true;
    return false;
}
std::vector<std::string> All() {
    return list();
}
}  // namespace tags

}  // namespace eng::content
