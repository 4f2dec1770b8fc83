/*
 * Turns parsed scene and prefab JSON into live engine objects. ReadScene and ReadPrefab walk the
 * document depth first: ReadObject makes a plain object or hands over to ReadInstance, which
 * copies a prefab and changes the copy, and both finish with the added components and children.
 * Along the way byPath_ gathers objects by path, roots_ the top-level ones and counts_ what has
 * been charged to the budgets. Object references wait in the ReadContext until the tree stands,
 * then are resolved against byPath_, and the collider and particle budgets are checked last. Any
 * exception before that point destroys what was built and is rethrown.
 */
#include "content/ObjectReader.h"

#include <fmt/format.h>

#include "content/AssetDatabase.h"
#include "content/Codec.h"
#include "content/ContentError.h"
#include "content/Reflection.h"
#include "core/Layers.h"

namespace eng::content {

namespace {

// Neither 'prefab' nor 'overrides' is listed, because ReadObject deals with both before it checks
// keys against this list.
const std::vector<std::string> kObjectKeys{"name",      "tag",        "layer",   "active",
                                           "transform", "components", "children"};
const std::vector<std::string> kInstanceKeys{
    "prefab", "name", "tag", "layer", "active", "transform", "components", "children", "overrides"};
// There is no 'children' here: an override changes an object the copy already has, and added
// children belong to the instance itself.
const std::vector<std::string> kOverrideKeys{"name",   "tag",       "layer",
                                             "active", "transform", "components"};

// Stops at the first key outside the list. The PathStep is pushed before failing so that the error
// points at the key itself and not at the object around it.
void CheckKeys(const Json& j, const std::vector<std::string>& allowed, ReadContext& c,
               const char* what) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
        PathStep s(c, it.key());
        c.Fail(
            fmt::format("unknown key '{}' in {}{}", it.key(), what, DidYouMean(it.key(), allowed)));
    }
}

std::vector<std::string> ComponentNames() {
    std::vector<std::string> out;
    for (const ComponentType* t : components::All()) out.push_back(t->name);
    return out;
}

// Whether a component type is a kind of Transform (made once per type to find out).
bool IsTransformType(const ComponentType& type) {
    // The answer is kept by the type's address, so a ComponentType must stay where it is for as
    // long as it is in use. A type without a create function cannot be probed and is remembered as
    // not a transform.
    static std::unordered_map<const ComponentType*, bool> known;
    auto it = known.find(&type);
    if (it != known.end()) return it->second;
    bool is = false;
    if (type.create) {
        std::unique_ptr<Component> probe = type.create();
        is = dynamic_cast<Transform*>(probe.get()) != nullptr;
    }
    known.emplace(&type, is);
    return is;
}

// A top-level object has an empty parent path and gets no leading slash: "" and "Canvas" give
// "Canvas", then "Canvas" and "Coins" give "Canvas/Coins". References in files are matched against
// this exact form.
std::string JoinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

}  // namespace

// A reader is meant for one document: roots_, byPath_, counts_ and prefab_ are not reset after a
// successful read, so a second one would add to the first. The engine and context are held by
// reference and must outlive the reader.
ObjectReader::ObjectReader(Engine& engine, ReadContext& context, Scene* target)
    : e_(engine), c_(context), target_(target) {}

std::vector<GameObject*> ObjectReader::ReadScene(const Json& doc) {
    try {
        if (!doc.is_object()) detail::Expected(c_, "a scene object {\"objects\": [...]}", doc);
        CheckKeys(doc, {"objects"}, c_, "a scene");
        if (!doc.contains("objects")) c_.Fail("a scene needs 'objects'");
        const Json& objects = doc["objects"];
        PathStep s(c_, "objects");
        if (!objects.is_array()) detail::Expected(c_, "an array of objects", objects);
        for (size_t i = 0; i < objects.size(); ++i) {
            PathStep step(c_, i);
            ReadObject(objects[i], nullptr, "");
        }
        // Must come after the loop, since a reference may name an object further down the file. It
        // is still inside the try, so a dangling reference also takes down the whole scene.
        c_.ResolveDeferred(byPath_);
        FinishCounts();
    } catch (...) {
        DestroyBuilt();
        throw;
    }
    std::vector<GameObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

GameObject& ObjectReader::ReadPrefab(const Json& doc) {
    try {
        if (!doc.is_object()) detail::Expected(c_, "a prefab object {\"root\": {...}}", doc);
        CheckKeys(doc, {"root"}, c_, "a prefab");
        if (!doc.contains("root")) c_.Fail("a prefab needs 'root'");
        // Set before the root is read, because Charge and the depth check in ReadInstance both
        // depend on it.
        prefab_ = true;
        GameObject* root = nullptr;
        {
            PathStep s(c_, "root");
            root = &ReadObject(doc["root"], nullptr, "");
        }
        c_.ResolveDeferred(byPath_);
        FinishCounts();
        // If the deepest copy inside has depth 2, the max in ReadInstance left 2 here and this
        // prefab ends with 3. A scene skips this step, as it adds no prefab level of its own.
        ++counts_.depth;  // this prefab is one level around the deepest it holds
        return *root;
    } catch (...) {
        DestroyBuilt();
        throw;
    }
}

// Only top-level objects are held, so destroying them has to take their descendants along. A Ref
// that has become null is passed over, and byPath_ is cleared because its raw pointers would
// otherwise dangle.
void ObjectReader::DestroyBuilt() {
    for (auto& r : roots_)
        if (GameObject* go = r.get()) e_.DestroyImmediate(*go);
    roots_.clear();
    byPath_.clear();
}

// Every check comes before the two additions at the end, so a refused charge leaves the counts as
// they were. Limits are inclusive: with a limit of 100 and 99 objects counted, one more passes and
// two fail.
void ObjectReader::Charge(int64_t objects, int64_t components, const std::string& what) {
    const Budgets& b = e_.budgets();
    if (counts_.objects + objects > b.objectsPerFile)
        c_.Fail(fmt::format("{} would bring the file to {} objects; a file may build {}", what,
                            Thousands(counts_.objects + objects),
                            BudgetLimit("objectsPerFile", b.objectsPerFile)));
    if (counts_.components + components > b.componentsPerFile)
        c_.Fail(fmt::format("{} would bring the file to {} components; a file may build {}", what,
                            Thousands(counts_.components + components),
                            BudgetLimit("componentsPerFile", b.componentsPerFile)));
    // A prefab under construction also counts towards the total over all prefabs: those the
    // database already reports, plus this file's objects so far, plus the ones about to be made.
    if (prefab_ && c_.assets()) {
        const int64_t all = c_.assets()->prefabObjects() + counts_.objects + objects;
        if (all > b.objectsInPrefabs)
            c_.Fail(fmt::format("{} would bring the prefabs loaded to {} objects; they may hold {}",
                                what, Thousands(all),
                                BudgetLimit("objectsInPrefabs", b.objectsInPrefabs)));
    }
    counts_.objects += objects;
    counts_.components += components;
}

// Colliders and particles are counted on the finished objects and not charged on the way, because
// component fields and overrides read later can still change the outcome.
void ObjectReader::FinishCounts() {
    ContentCounts costs;
    for (auto& r : roots_)
        if (GameObject* go = r.get()) CountCosts(*go, costs);
    counts_.colliders = costs.colliders;
    counts_.particles = costs.particles;
    const Budgets& b = e_.budgets();
    // Fails at the empty pointer because the total belongs to the whole file; in ReadScene the
    // "objects" step is still pushed at this point.
    if (counts_.colliders > b.collidersPerFile)
        c_.FailAt("", fmt::format("the file builds {} colliders; a file may build {}",
                                  Thousands(counts_.colliders),
                                  BudgetLimit("collidersPerFile", b.collidersPerFile)));
    if (counts_.particles > b.particlesPerFile)
        c_.FailAt("", fmt::format("the file's particle systems may keep {} particles alive "
                                  "(their maxParticles); a file may have {}",
                                  Thousands(counts_.particles),
                                  BudgetLimit("particlesPerFile", b.particlesPerFile)));
}

// Objects with a parent are left out since they are reached through their root.
void ObjectReader::Track(GameObject& go, Transform* parent) {
    if (!parent) roots_.push_back(Ref<GameObject>(&go));
}

// Returns null when no type is given, which leaves the choice to CreateObject. A 'transform' that
// is not an object is also let through here, and ReadTransform gets to deal with it once the
// object exists.
const ComponentType* ObjectReader::TransformTypeOf(const Json& j) {
    if (!j.is_object() || !j.contains("transform")) return nullptr;
    const Json& t = j["transform"];
    if (!t.is_object() || !t.contains("type")) return nullptr;
    PathStep s1(c_, "transform");
    PathStep s2(c_, "type");
    if (!t["type"].is_string()) detail::Expected(c_, "a transform type name", t["type"]);
    const std::string& name = t["type"].get_ref<const std::string&>();
    const ComponentType* type = components::Find(name);
    const TypeReflection* r = reflection::Find(name);
    if (!type || !r || !IsTransformType(*type))
        c_.Fail(fmt::format("unknown transform type '{}'", name));
    return type;
}

GameObject& ObjectReader::ReadObject(const Json& j, Transform* parent,
                                     const std::string& parentPath) {
    if (!j.is_object()) detail::Expected(c_, "an object", j);
    // Comes before the key check because an instance allows a different set of keys.
    if (j.contains("prefab")) return ReadInstance(j, parent, parentPath);
    if (j.contains("overrides")) {
        PathStep s(c_, "overrides");
        c_.Fail("'overrides' belong to a prefab instance (one with 'prefab')");
    }
    CheckKeys(j, kObjectKeys, c_, "an object");
    std::string name = "GameObject";
    if (j.contains("name")) {
        PathStep s(c_, "name");
        Codec<std::string>::Read(j["name"], name, c_);
    }
    // The transform type is handed to CreateObject, so it has to be known first; an unknown one
    // fails before anything is charged or made.
    const ComponentType* ttype = TransformTypeOf(j);
    // The one component is the transform that each object comes with.
    Charge(1, 1, "this object");
    // The build scene is set only around the creation of a top-level object and cleared straight
    // after, so it does not leak into later creations. Children follow their parent.
    if (!parent) e_.SetBuildScene(target_);
    GameObject& go = e_.CreateObject(name, parent, ttype);
    if (!parent) e_.SetBuildScene(nullptr);
    Track(go, parent);
    std::string path = JoinPath(parentPath, name);
    // emplace keeps the first entry. If two siblings under "Canvas" are both named "Coin", a
    // reference to "Canvas/Coin" means the one that comes first in the file.
    byPath_.emplace(path, &go);
    ReadIdentity(j, go);
    if (j.contains("transform")) {
        PathStep s(c_, "transform");
        ReadTransform(j["transform"], go);
    }
    ReadComponentsAndChildren(j, go, path);
    return go;
}

// The order matters: budgets are checked before copying, then name, identity, transform and
// overrides are applied to the copy, and only then are its paths registered and the added
// components and children read.
GameObject& ObjectReader::ReadInstance(const Json& j, Transform* parent,
                                       const std::string& parentPath) {
    CheckKeys(j, kInstanceKeys, c_, "a prefab instance");
    GameObject* source = nullptr;
    std::string prefabPath;
    {
        PathStep s(c_, "prefab");
        if (!j["prefab"].is_string()) detail::Expected(c_, "a prefab path", j["prefab"]);
        prefabPath = j["prefab"].get<std::string>();
        const PrefabAsset& prefab = detail::PrefabAt(prefabPath, c_);
        source = prefab.root.get();
        const Budgets& b = e_.budgets();
        const std::string what = fmt::format("this copy of '{}'", prefabPath);
        if (prefab.counts.objects > b.objectsPerInstance)
            c_.Fail(fmt::format("{} would make {} objects; one copy may make {}", what,
                                Thousands(prefab.counts.objects),
                                BudgetLimit("objectsPerInstance", b.objectsPerInstance)));
        // Inside a prefab the file being read is one more level. With a limit of 4, a prefab of
        // depth 4 can be placed in a scene, but within another prefab it would make 5 and is
        // refused.
        if (prefab.counts.depth + (prefab_ ? 1 : 0) > b.prefabDepth)
            c_.Fail(fmt::format("prefabs nest {} deep here; {}",
                                prefab.counts.depth + (prefab_ ? 1 : 0),
                                BudgetLimit("prefabDepth", b.prefabDepth)));
        Charge(prefab.counts.objects, prefab.counts.components, what);
        // The maximum and not the sum, because copies side by side do not nest: depths 1 and 3
        // leave 3.
        counts_.depth = std::max(counts_.depth, prefab.counts.depth);
    }
    if (!parent) e_.SetBuildScene(target_);
    GameObject* made = nullptr;
    try {
        made = &e_.Instantiate(*source, parent);
    } catch (const BudgetExceeded& e) {
        // Fail throws, so the reset after the try block would not be reached; the build scene is
        // cleared here first. Failing through the context adds the file and JSON path to the
        // budget message.
        if (!parent) e_.SetBuildScene(nullptr);
        c_.Fail(e.what());
    }
    GameObject& go = *made;
    if (!parent) e_.SetBuildScene(nullptr);
    Track(go, parent);
    if (j.contains("name")) {
        PathStep s(c_, "name");
        std::string name;
        Codec<std::string>::Read(j["name"], name, c_);
        go.SetName(name);
    }
    ReadIdentity(j, go);
    if (j.contains("transform")) {
        PathStep s(c_, "transform");
        // The copy already has its transform, and ReadTransform skips 'type', so without this
        // check the key would be ignored silently.
        if (j["transform"].is_object() && j["transform"].contains("type")) {
            PathStep t(c_, "type");
            c_.Fail("a prefab instance keeps its prefab's transform type");
        }
        ReadTransform(j["transform"], go);
    }
    if (j.contains("overrides")) {
        PathStep s(c_, "overrides");
        const Json& o = j["overrides"];
        if (!o.is_object()) detail::Expected(c_, "an object of overrides by path", o);
        for (auto it = o.begin(); it != o.end(); ++it) {
            PathStep step(c_, it.key());
            GameObject* target = &go;
            // The empty key stands for the root of the copy. Other keys are paths below it,
            // without the root's own name, and are looked up on the live copy with earlier
            // overrides already applied.
            if (!it.key().empty()) {
                Transform* t = go.transform().Find(it.key());
                if (!t) {
                    std::vector<std::string> names;
                    // Only runs on failure, to gather paths for the suggestion. It is a
                    // std::function because the lambda calls itself, and it starts from "" so the
                    // paths have the same form as override keys.
                    std::function<void(Transform&, const std::string&)> walk =
                        [&](Transform& tr, const std::string& p) {
                            for (Transform* ch : tr.children()) {
                                std::string cp = JoinPath(p, ch->gameObject().name());
                                names.push_back(cp);
                                walk(*ch, cp);
                            }
                        };
                    walk(go.transform(), "");
                    c_.Fail(fmt::format("no object '{}' in prefab '{}'{}", it.key(), prefabPath,
                                        DidYouMean(it.key(), names)));
                }
                target = &t->gameObject();
            }
            ApplyOverride(it.value(), *target);
        }
    }
    // Taken from the object and not from the JSON: the name may come from the prefab, from 'name'
    // or from an override with the empty key.
    std::string path = JoinPath(parentPath, go.name());
    // Registered before added children are read, so on equal paths an object from the prefab wins
    // over an added one.
    RegisterTree(go, path);
    ReadComponentsAndChildren(j, go, path);
    return go;
}

void ObjectReader::ReadComponentsAndChildren(const Json& j, GameObject& go, const std::string& path) {
    if (j.contains("components")) {
        PathStep s(c_, "components");
        ReadComponents(j["components"], go);
    }
    if (j.contains("children")) {
        PathStep s(c_, "children");
        const Json& children = j["children"];
        if (!children.is_array()) detail::Expected(c_, "an array of objects", children);
        for (size_t i = 0; i < children.size(); ++i) {
            PathStep step(c_, i);
            ReadObject(children[i], &go.transform(), path);
        }
    }
}

// A copy arrives as a whole tree, without ReadObject seeing its inner objects, so they are entered
// here. With the path "Canvas/Shop", a child "Icon" becomes "Canvas/Shop/Icon".
void ObjectReader::RegisterTree(GameObject& go, const std::string& path) {
    byPath_.emplace(path, &go);
    for (Transform* ch : go.transform().children())
        RegisterTree(ch->gameObject(), path + "/" + ch->gameObject().name());
}

// Keys that are absent leave the object as it is, so an instance or override keeps the prefab's
// tag, layer and active state unless it names them.
void ObjectReader::ReadIdentity(const Json& j, GameObject& go) {
    if (j.contains("tag")) {
        PathStep s(c_, "tag");
        std::string tag;
        Codec<std::string>::Read(j["tag"], tag, c_);
        if (!tags::Known(tag))
            c_.Fail(fmt::format("unknown tag '{}'{}", tag, DidYouMean(tag, tags::All())));
        go.SetTag(tag);
    }
    if (j.contains("layer")) {
        PathStep s(c_, "layer");
        const Json& l = j["layer"];
        int layer = -1;
        if (l.is_string()) {
            const std::string& name = l.get_ref<const std::string&>();
            layer = layers::NameToLayer(name);
            // NameToLayer gives a negative number for an unknown name. Slots without a name are
            // left out of the suggestions.
            if (layer < 0) {
                std::vector<std::string> names;
                for (int i = 0; i < layers::kCount; ++i)
                    if (!layers::LayerToName(i).empty()) names.push_back(layers::LayerToName(i));
                c_.Fail(fmt::format("unknown layer '{}'{}", name, DidYouMean(name, names)));
            }
        } else if (l.is_number_integer()) {
            layer = static_cast<int>(detail::ReadInteger(l, c_, 0, layers::kCount - 1));
        } else {
            detail::Expected(c_, "a layer name or number", l);
        }
        go.SetLayer(layer);
    }
    if (j.contains("active")) {
        PathStep s(c_, "active");
        bool active = true;
        Codec<bool>::Read(j["active"], active, c_);
        go.SetActive(active);
    }
}

// 'type' is skipped because it was used when the object was created and is not a field.
void ObjectReader::ReadTransform(const Json& j, GameObject& go) {
    const TypeReflection* r = reflection::Of(go.transform());
    if (!r) c_.Fail(fmt::format("transform type {} is not reflected", go.transform().TypeName()));
    r->ReadFields(j, r->fromComponent(&go.transform()), c_, {"type"});
}

void ObjectReader::ReadComponents(const Json& j, GameObject& go) {
    if (!j.is_array()) detail::Expected(c_, "an array of components", j);
    for (size_t i = 0; i < j.size(); ++i) {
        PathStep step(c_, i);
        const Json& cj = j[i];
        if (!cj.is_object()) detail::Expected(c_, "a component {\"type\": ...}", cj);
        if (!cj.contains("type")) c_.Fail("a component needs 'type'");
        std::string name;
        Component* comp = nullptr;
        {
            PathStep s(c_, "type");
            Codec<std::string>::Read(cj["type"], name, c_);
            const ComponentType* type = components::Find(name);
            if (!type)
                c_.Fail(fmt::format("unknown component type '{}'{}", name,
                                    DidYouMean(name, ComponentNames())));
            // Refuses the plain Transform and types without a factory; the next check sends other
            // transform types to the 'transform' key.
            if (type == &ComponentTypeOf<Transform>() || !type->create)
                c_.Fail(fmt::format("{} cannot be added from a file", name));
            if (IsTransformType(*type))
                c_.Fail(fmt::format("{} is a transform: set it under 'transform'", name));
            // Charged before AddComponent, so a file over its budget fails without making the
            // component.
            Charge(0, 1, "this component");
            comp = go.AddComponent(*type);
            if (!comp) c_.Fail(fmt::format("{} cannot be made", name));
        }
        // Outside the inner block, so the "type" step is gone and field errors point at the
        // component's own keys.
        ReadComponentFields(cj, *comp);
    }
}

// Serves both new components and overrides. Keys that are absent keep their current value, which
// for an override is the prefab's.
void ObjectReader::ReadComponentFields(const Json& j, Component& c) {
    if (j.contains("enabled")) {
        PathStep s(c_, "enabled");
        bool enabled = true;
        Codec<bool>::Read(j["enabled"], enabled, c_);
        c.SetEnabled(enabled);
    }
    const TypeReflection* r = reflection::Of(c);
    if (r) {
        r->ReadFields(j, r->fromComponent(&c), c_, {"type", "enabled"});
        return;
    }
    // A component type without reflection accepts only 'type' and 'enabled'; anything else is an
    // error, so a field is not dropped unnoticed.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "type" && it.key() != "enabled") {
            PathStep s(c_, it.key());
            c_.Fail(
                fmt::format("unknown field '{}' on {} (it has no fields)", it.key(), c.TypeName()));
        }
}

void ObjectReader::ApplyOverride(const Json& j, GameObject& go) {
    if (!j.is_object()) detail::Expected(c_, "an override object", j);
    CheckKeys(j, kOverrideKeys, c_, "an override");
    if (j.contains("name")) {
        PathStep s(c_, "name");
        std::string name;
        Codec<std::string>::Read(j["name"], name, c_);
        go.SetName(name);
    }
    ReadIdentity(j, go);
    if (j.contains("transform")) {
        PathStep s(c_, "transform");
        ReadTransform(j["transform"], go);
    }
    if (!j.contains("components")) return;
    PathStep s(c_, "components");
    const Json& comps = j["components"];
    // Unlike the array on an object, this is keyed by component type: {"Text": {...}} changes the
    // Text that is already there and does not add one.
    if (!comps.is_object()) detail::Expected(c_, "an object of component fields by type", comps);
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        PathStep step(c_, it.key());
        Component* c = detail::FindComponentNamed(go, it.key());
        if (!c) {
            std::vector<std::string> names;
            for (const auto& x : go.components()) names.push_back(x->TypeName());
            c_.Fail(fmt::format("object '{}' has no {}{}", go.name(), it.key(),
                                DidYouMean(it.key(), names)));
        }
        if (!it.value().is_object()) detail::Expected(c_, "an object of fields", it.value());
        // ReadComponentFields skips 'type', so it has to be refused here or it would have no
        // effect.
        if (it.value().contains("type")) {
            PathStep t(c_, "type");
            c_.Fail("an override names its component by its key, not by 'type'");
        }
        ReadComponentFields(it.value(), *c);
    }
}

}  // namespace eng::content
