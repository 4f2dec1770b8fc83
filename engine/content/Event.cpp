/*
 * Reads event calls from JSON, checks them against reflection, and later runs them by name.
 * Codec<Event>::Read fixes the component type, method and argument kind at load time, while the
 * target object may be filled in later through a deferred check. Event::Invoke looks the component
 * up again on each run and passes the call to InvokeMethod, which matches the argument kind before
 * calling. Code listeners run after the file's calls and take no part in reading, writing,
 * comparing or remapping.
 */
#include "content/Event.h"

#include <fmt/format.h>

#include "core/Guard.h"
#include "core/Log.h"

namespace eng {

namespace {
std::vector<std::string> ComponentTypeNames() {
    std::vector<std::string> out;
    for (const ComponentType* t : components::All()) out.push_back(t->name);
    return out;
}
}  // namespace

bool InvokeMethod(Component& c, std::string_view method, const content::EventArg& arg) {
    const content::TypeReflection* r = content::reflection::Of(c);
    const content::Method* m = r ? r->FindMethod(method) : nullptr;
    if (!m || !r->fromComponent) {
        log::Error(fmt::format("No method {}.{} to call on '{}'", c.TypeName(), method,
                               c.gameObject().Path()));
        return false;
    }
    // Kinds must match exactly, with no conversion: an Int argument does not fit a method that
    // takes Float.
    if (m->arg != arg.kind) {
        log::Error(fmt::format("{}.{} takes {}, not {}", c.TypeName(), method,
                               content::ArgKindName(m->arg), content::ArgKindName(arg.kind)));
        return false;
    }
    // The result is that of the guard, and fromComponent supplies the object pointer that invoke
    // expects.
    return Guarded(&c, m->name, [&] { m->invoke(r->fromComponent(&c), arg); });
}

void Event::Invoke() const {
    for (size_t i = 0; i < calls.size(); ++i) {
        const EventCall& call = calls[i];
        GameObject* go = call.target.get();
        if (!go) {
            log::Error(fmt::format("Event call {}.{}: the target is missing", call.component,
                                   call.method));
            // A broken call is skipped, so the calls after it and the listeners still run.
            continue;
        }
        Component* c = content::detail::FindComponentNamed(*go, call.component);
        if (!c) {
            log::Error(fmt::format("Event call {}.{}: '{}' has no {}", call.component, call.method,
                                   go->Path(), call.component));
            continue;
        }
        InvokeMethod(*c, call.method, call.arg);
    }
    // A listener may add listeners: only those present at the start run.
    size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) Guarded(nullptr, "event listener", [&] { listeners_[i](); });
}

namespace content {

void Codec<Event>::Read(const Json& j, Event& v, ReadContext& c) {
    if (!j.is_array()) detail::Expected(c, "an array of event calls", j);
    v.calls.clear();
    // Sized once, before any call is read: the deferred target checks below keep a reference to
    // their element, and growing the vector later would leave them dangling.
    v.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        PathStep step(c, i);
        const Json& e = j[i];
        if (!e.is_object())
            detail::Expected(c, "a call {\"target\", \"component\", \"method\"}", e);
        EventCall& call = v.calls[i];
        // Unknown keys are looked for before missing ones, so "metod" is reported as a misspelling
        // of "method" and not as a missing key.
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& k = it.key();
            if (k != "target" && k != "component" && k != "method" && k != "arg") {
                PathStep s(c, k);
                c.Fail(fmt::format("unknown key '{}' in an event call{}", k,
                                   DidYouMean(k, {"target", "component", "method", "arg"})));
            }
        }
        // Must come before the lookups below, because operator[] on a const JSON object requires
        // the key to exist.
        for (const char* key : {"target", "component", "method"})
            if (!e.contains(key)) c.Fail(fmt::format("an event call needs '{}'", key));
        const TypeReflection* r = nullptr;
        {
            // The inner block ends this path step before the next begins, so a later error is
            // placed at "method" and not beneath "component". The type found here is needed to
            // look up the method, and the method in turn decides how the argument is read.
            PathStep s(c, "component");
            Codec<std::string>::Read(e["component"], call.component, c);
            r = reflection::Find(call.component);
            if (!r || !r->component)
                c.Fail(fmt::format("unknown component type '{}'{}", call.component,
                                   DidYouMean(call.component, ComponentTypeNames())));
        }
        const Method* m = nullptr;
        {
            PathStep s(c, "method");
            Codec<std::string>::Read(e["method"], call.method, c);
            m = r->FindMethod(call.method);
            if (!m)
                c.Fail(fmt::format("unknown method '{}' on {}{}", call.method, r->name,
                                   DidYouMean(call.method, r->MethodNames())));
        }
        // Starts from a default argument, so the fields that the kind does not use keep their
        // defaults. Equal compares them all, whatever the kind.
        call.arg = EventArg{};
        call.arg.kind = m->arg;
        if (m->arg == ArgKind::None) {
            if (e.contains("arg")) {
                PathStep s(c, "arg");
                c.Fail(fmt::format("{}.{} takes no argument", r->name, m->name));
            }
        } else {
            if (!e.contains("arg"))
                c.Fail(
                    fmt::format("{}.{} takes {} as 'arg'", r->name, m->name, ArgKindName(m->arg)));
            PathStep s(c, "arg");
            const Json& a = e["arg"];
            switch (m->arg) {
                case ArgKind::Bool:
                    Codec<bool>::Read(a, call.arg.b, c);
                    break;
                case ArgKind::Int:
                    Codec<int32_t>::Read(a, call.arg.i, c);
                    break;
                case ArgKind::Float:
                    Codec<float>::Read(a, call.arg.f, c);
                    break;
                case ArgKind::String:
                    Codec<std::string>::Read(a, call.arg.s, c);
                    break;
                case ArgKind::Object:
                    Codec<Ref<GameObject>>::Read(a, call.arg.object, c);
                    break;
                case ArgKind::None:
                    break;
            }
        }
        PathStep s(c, "target");
        const Json& t = e["target"];
        if (!t.is_string()) detail::Expected(c, "an object path", t);
        std::string component = call.component;
        // Fills in the target only if it has the named component; otherwise it returns the problem
        // as text and leaves the target alone. The component name is captured by value because the
        // check can outlive this loop pass.
        auto check = [&call, component](GameObject& go) -> std::string {
            if (!detail::FindComponentNamed(go, component))
                return detail::NoComponent(go, component);
            call.target = &go;
            return {};
        };
        const std::string& path = t.get_ref<const std::string&>();
        // An asset path names a template root, which can be resolved and checked at once. Any
        // other path is handed to the context with the check, since the object may come later in
        // the scene document.
        if (detail::LooksLikeAssetPath(path)) {
            std::string problem = check(detail::TemplateRootAt(path, c));
            if (!problem.empty()) c.Fail(problem);
        } else {
            c.DeferObject(path, check);
        }
    }
}

Json Codec<Event>::Write(const Event& v, WriteContext& w) {
    Json a = Json::array();
    for (const EventCall& call : v.calls) {
        Json e{{"target", w.ObjectReference(call.target.get())},
               {"component", call.component},
               {"method", call.method}};
        switch (call.arg.kind) {
            // No "arg" key is written here, because Read rejects one for a method without an
            // argument. The kind itself is not written either: Read takes it from the method.
            case ArgKind::None:
                break;
            case ArgKind::Bool:
                e["arg"] = call.arg.b;
                break;
            case ArgKind::Int:
                e["arg"] = call.arg.i;
                break;
            case ArgKind::Float:
                e["arg"] = detail::FloatJson(call.arg.f);
                break;
            case ArgKind::String:
                e["arg"] = call.arg.s;
                break;
            case ArgKind::Object:
                e["arg"] = w.ObjectReference(call.arg.object.get());
                break;
        }
        a.push_back(std::move(e));
    }
    return a;
}

bool Codec<Event>::Equal(const Event& a, const Event& b) {
    if (a.calls.size() != b.calls.size()) return false;
    for (size_t i = 0; i < a.calls.size(); ++i) {
        const EventCall& x = a.calls[i];
        const EventCall& y = b.calls[i];
        // Targets and object arguments are equal only if they are the same object, so a call and
        // its remapped copy can differ.
        if (x.target.get() != y.target.get() || x.component != y.component ||
            x.method != y.method || x.arg.kind != y.arg.kind || x.arg.b != y.arg.b ||
            x.arg.i != y.arg.i || x.arg.f != y.arg.f || x.arg.s != y.arg.s ||
            x.arg.object.get() != y.arg.object.get())
            return false;
    }
    return true;
}

// Both references are remapped, so a copy's event calls the copied objects. The component and
// method names need no change, as Invoke resolves them on the new target.
void Codec<Event>::Remap(Event& v, const RemapTable& m) {
    for (EventCall& call : v.calls) {
        Codec<Ref<GameObject>>::Remap(call.target, m);
        Codec<Ref<GameObject>>::Remap(call.arg.object, m);
    }
}

}  // namespace content
}  // namespace eng
