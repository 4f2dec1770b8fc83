// Registering a type for files: its fields by their names and the methods events may call.
//
//   content::Reflect<Coin>()
//       .Field("value", &Coin::value)
//       .Field("tint", &Coin::tint, content::FieldHint::Color)
//       .Field("hitMask", &Coin::hitMask, content::FieldHint::LayerMask)
//       .Method("Collect", &Coin::Collect);
//
// Component types are registered with the engine by name at the same time. Registering a type
// again starts its reflection over, so a Register<Module>Types() function may run many times.
#pragma once

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

#include "content/Codec.h"
#include "content/Event.h"
#include "content/Gradient.h"
#include "core/Component.h"

namespace eng::content {

namespace detail {

template <class M, class Cd>
class ValueField : public Field {
  public:
    using Field::Field;
    const std::type_info& valueType() const override { return typeid(M); }
};

// A field stored directly in C. The codec's static functions do the work on the member itself, so
// reading changes it in place. The self pointer must have been made from a C*, because a void*
// carries no type to check or adjust by.
template <class C, class M, class Cd>
class MemberField final : public ValueField<M, Cd> {
  public:
    MemberField(std::string name, M C::*m) : ValueField<M, Cd>(std::move(name)), m_(m) {}
    void Read(const Json& j, void* self, ReadContext& c) const override { Cd::Read(j, S(self), c); }
    Json Write(const void* self, WriteContext& w) const override { return Cd::Write(S(self), w); }
    bool Equal(const void* a, const void* b) const override { return Cd::Equal(S(a), S(b)); }
    void Remap(void* self, const RemapTable& map) const override { Cd::Remap(S(self), map); }

  protected:
    bool SetErased(void* self, const void* value, const std::type_info& type) const override {
        // A member that cannot be copy-assigned still reads and writes through its codec, but
        // typed Set and Get return false for it.
        if constexpr (std::is_copy_assignable_v<M>) {
            // The match is exact and nothing is converted: Set with a double on a float member
            // returns false and leaves it unchanged.
            if (type != typeid(M)) return false;
            S(self) = *static_cast<const M*>(value);
            return true;
        }
        return false;
    }
    bool GetErased(const void* self, void* out, const std::type_info& type) const override {
        if constexpr (std::is_copy_assignable_v<M>) {
            if (type != typeid(M)) return false;
            *static_cast<M*>(out) = S(self);
            return true;
        }
        return false;
    }

  private:
    M& S(void* s) const { return static_cast<C*>(s)->*m_; }
    const M& S(const void* s) const { return static_cast<const C*>(s)->*m_; }
    M C::*m_;
};

/// A value reached through a getter and a setter (values only: no object references).
template <class C, class V, class Cd>
class PropertyField final : public ValueField<V, Cd> {
  public:
    using Getter = V (*)(const C&);
    using Setter = void (*)(C&, const V&);
    PropertyField(std::string name, Getter g, Setter s)
        : ValueField<V, Cd>(std::move(name)), get_(g), set_(s) {}
    void Read(const Json& j, void* self, ReadContext& c) const override {
        // Reading starts from the current value, so whatever the codec leaves untouched is kept.
        // The setter runs once, after the codec has finished; if the codec throws, the object is
        // not changed.
        V v = get_(*static_cast<const C*>(self));
        Cd::Read(j, v, c);
        set_(*static_cast<C*>(self), v);
    }
    Json Write(const void* self, WriteContext& w) const override {
        return Cd::Write(get_(*static_cast<const C*>(self)), w);
    }
    bool Equal(const void* a, const void* b) const override {
        return Cd::Equal(get_(*static_cast<const C*>(a)), get_(*static_cast<const C*>(b)));
    }
    void Remap(void*, const RemapTable&) const override {}

  protected:
    bool SetErased(void* self, const void* value, const std::type_info& type) const override {
        if (type != typeid(V)) return false;
        // Goes through the setter, so a typed Set has the same side effects as reading from a
        // file.
        set_(*static_cast<C*>(self), *static_cast<const V*>(value));
        return true;
    }
    bool GetErased(const void* self, void* out, const std::type_info& type) const override {
        if (type != typeid(V)) return false;
        *static_cast<V*>(out) = get_(*static_cast<const C*>(self));
        return true;
    }

  private:
    Getter get_;
    Setter set_;
};

/// A base type's field seen from a derived type.
template <class D, class B>
class UpcastField final : public Field {
  public:
    // Shares ownership of the base's field, which keeps it alive when Define clears the base's own
    // list on a new registration.
    explicit UpcastField(std::shared_ptr<const Field> inner)
        : Field(inner->name()), inner_(std::move(inner)) {}
    void Read(const Json& j, void* self, ReadContext& c) const override {
        inner_->Read(j, Up(self), c);
    }
    Json Write(const void* self, WriteContext& w) const override {
        return inner_->Write(Up(self), w);
    }
    bool Equal(const void* a, const void* b) const override { return inner_->Equal(Up(a), Up(b)); }
    void Remap(void* self, const RemapTable& map) const override { inner_->Remap(Up(self), map); }
    const std::type_info& valueType() const override { return inner_->valueType(); }

  protected:
    bool SetErased(void* self, const void* value, const std::type_info& type) const override {
        return static_cast<const UpcastField*>(this)->Forward(Up(self), value, type);
    }
    bool GetErased(const void* self, void* out, const std::type_info& type) const override {
        return ForwardGet(Up(self), out, type);
    }

  private:
    // The cast goes through D because only the compiler knows where B lies inside it. If D derives
    // from a 16-byte A and then from B, B may start at offset 16, and casting the void* straight
    // to B* would read A's bytes instead.
    static void* Up(void* s) { return static_cast<B*>(static_cast<D*>(s)); }
    static const void* Up(const void* s) { return static_cast<const B*>(static_cast<const D*>(s)); }
    // Only declared here: the bodies need FieldAccess, which is defined below.
    bool Forward(void* self, const void* value, const std::type_info& type) const;
    bool ForwardGet(const void* self, void* out, const std::type_info& type) const;
    std::shared_ptr<const Field> inner_;
};

/// Lets UpcastField reach the protected erased accessors of another field.
struct FieldAccess : Field {
    // Protected access allows naming the member through FieldAccess, yet the resulting pointer
    // belongs to Field and so applies to any field. The call through it is still virtual and
    // reaches the override.
    static bool Set(const Field& f, void* self, const void* v, const std::type_info& t) {
        return (f.*(&FieldAccess::SetErased))(self, v, t);
    }
    static bool Get(const Field& f, const void* self, void* out, const std::type_info& t) {
        return (f.*(&FieldAccess::GetErased))(self, out, t);
    }
};

template <class D, class B>
bool UpcastField<D, B>::Forward(void* self, const void* value, const std::type_info& type) const {
    return FieldAccess::Set(*inner_, self, value, type);
}
template <class D, class B>
bool UpcastField<D, B>::ForwardGet(const void* self, void* out, const std::type_info& type) const {
    return FieldAccess::Get(*inner_, self, out, type);
}

// Maps a parameter type to the kind of argument a file must supply, ignoring const and references,
// so const std::string& counts as a string. bool is tested first because it is an integral type
// too. The assertion depends on A, so it fires only when an unsupported type is used.
template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cv_t<std::remove_reference_t<A>>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<D, GameObject*>)
        return ArgKind::Object;
    else
        static_assert(sizeof(A) == 0, "event methods take bool, int, float, string or GameObject*");
}

// Picks the member of the argument that matches ArgKindOf for the same A. The parentheses around
// a.s make decltype(auto) return a reference, so the string is not copied here; it and the
// string_view are valid only as long as the EventArg. Integers are cast from 32 bits without a
// range check: 300 passed to a uint8_t parameter arrives as 44.
template <class A>
decltype(auto) ArgValue(const EventArg& a) {
    using D = std::remove_cv_t<std::remove_reference_t<A>>;
    if constexpr (std::is_same_v<D, bool>)
        return a.b;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return static_cast<D>(a.i);
    else if constexpr (std::is_floating_point_v<D>)
        return static_cast<D>(a.f);
    else if constexpr (std::is_same_v<D, std::string>)
        return (a.s);
    else if constexpr (std::is_same_v<D, std::string_view>)
        return std::string_view(a.s);
    else
        return a.object.get();
}

}  // namespace detail

// Fills the registered reflection directly, so each chained call takes effect at once and there is
// no closing step. Constructing a builder already clears the fields and methods registered before,
// so the whole chain has to be repeated each time.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(const std::string& name) : r_(&reflection::Define(typeid(T), name)) {
        if constexpr (std::is_base_of_v<Component, T>) {
            components::Register<T>();
            r_->component = &ComponentTypeOf<T>();
            // Component events and fields take a T* as self. This conversion applies the offset
            // when Component is not at the start of T.
            r_->fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
        }
        // For other types makeDefault is left as it is, and while it is empty DefaultValue gives
        // null. The shared_ptr<void> still destroys the value as a T, because the deleter was
        // fixed when it was made.
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            r_->makeDefault = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    }

    /// A public data member (of T or a base of T).
    template <class M, class B>
    TypeBuilder& Field(std::string name, M B::*member, FieldHint hint = FieldHint::None) {
        // Turns a pointer to a base's member into one of T, so that MemberField can treat self as
        // a T. It does not compile when B is not a base of T.
        M T::*m = member;
        // The type check has to be at compile time, since the special codecs fit only these types.
        // A hint that does not fit the member is ignored: LayerMask on a float falls through to
        // Codec<float>.
        if constexpr (std::is_same_v<M, Color>) {
            if (hint == FieldHint::Color)
                return Add<detail::MemberField<T, M, ColorCodec>>(std::move(name), m);
        }
        if constexpr (std::is_same_v<M, uint32_t> || std::is_same_v<M, int32_t>) {
            if (hint == FieldHint::LayerMask)
                return Add<detail::MemberField<T, M, LayerMaskCodec<M>>>(std::move(name), m);
        }
        return Add<detail::MemberField<T, M, Codec<M>>>(std::move(name), m);
    }

    /// A value behind a getter and a setter, as plain functions of T.
    template <class V>
    TypeBuilder& Property(std::string name, V (*getter)(const T&), void (*setter)(T&, const V&)) {
        // Plain function pointers hold no state, so only lambdas without captures can be passed.
        return Add<detail::PropertyField<T, V, Codec<V>>>(std::move(name), getter, setter);
    }

    /// Takes over every field and method of an already reflected base type.
    template <class B>
    TypeBuilder& Inherit() {
        static_assert(std::is_base_of_v<B, T>);
        // B has to be reflected before this call; otherwise nothing is added. What is taken is a
        // snapshot, so fields or methods given to B later do not appear on T.
        const TypeReflection* base = reflection::Of<B>();
        if (!base) return *this;
        for (const auto& f : base->fields)
            r_->fields.push_back(std::make_shared<detail::UpcastField<T, B>>(f));
        // Qualified because the builder's own Method functions hide the struct's name inside this
        // class.
        for (const content::Method& m : base->methods) {
            // Copied into the wrapper so that it keeps working after the base's method list is
            // cleared.
            auto inner = m.invoke;
            r_->methods.push_back({m.name, m.arg, [inner](void* self, const EventArg& a) {
                                       // Two casts for the same reason as in UpcastField::Up: self
                                       // points at a T, while inner expects a B.
                                       inner(static_cast<B*>(static_cast<T*>(self)), a);
                                   }});
        }
        return *this;
    }

    // Any return value is dropped. The self pointer is cast to T, not B, because that is what
    // callers pass, and the call then converts to B.
    template <class R, class B>
    TypeBuilder& Method(std::string name, R (B::*fn)()) {
        r_->methods.push_back({std::move(name), ArgKind::None, [fn](void* self, const EventArg&) {
                                   (static_cast<T*>(self)->*fn)();
                               }});
        return *this;
    }
    // A const member function has a different pointer type and would not match the overload above.
    template <class R, class B>
    TypeBuilder& Method(std::string name, R (B::*fn)() const) {
        r_->methods.push_back({std::move(name), ArgKind::None, [fn](void* self, const EventArg&) {
                                   (static_cast<T*>(self)->*fn)();
                               }});
        return *this;
    }
    // A is deduced from the signature and decides both the advertised kind and the member ArgValue
    // reads, so the two cannot disagree.
    template <class R, class B, class A>
    TypeBuilder& Method(std::string name, R (B::*fn)(A)) {
        r_->methods.push_back(
            {std::move(name), detail::ArgKindOf<A>(), [fn](void* self, const EventArg& a) {
                 (static_cast<T*>(self)->*fn)(detail::ArgValue<A>(a));
             }});
        return *this;
    }

    TypeReflection& reflection() { return *r_; }

  private:
    // Registration order is kept in the list, and it decides both the order of writing and which
    // of two equal names is found first.
    template <class F, class... Args>
    TypeBuilder& Add(Args&&... args) {
        r_->fields.push_back(std::make_shared<F>(std::forward<Args>(args)...));
        return *this;
    }
    TypeReflection* r_;
};

/// Starts (over) the reflection of T under its readable type name.
template <class T>
TypeBuilder<T> Reflect() {
    return TypeBuilder<T>(TypeNameOf<T>());
}
// The name counts only the first time T is registered, as Define keeps the earlier one afterwards.
template <class T>
TypeBuilder<T> Reflect(const std::string& name) {
    return TypeBuilder<T>(name);
}

/// Names the values of an enumeration for files.
template <class E>
void ReflectEnum(std::initializer_list<std::pair<const char*, E>> values) {
    EnumInfo info;
    info.name = TypeNameOf<E>();
    // Values are widened to int64_t so that one table type serves every enumeration. List the
    // preferred name first when two share a value, since NameOf returns the first.
    for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int64_t>(v));
    reflection::DefineEnum(typeid(E), std::move(info));
}

}  // namespace eng::content
