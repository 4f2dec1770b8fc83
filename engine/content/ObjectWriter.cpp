/*
 * Writes live objects back to the JSON form that ObjectReader reads. A first pass, CollectPaths,
 * gives each object its path in the WriteContext; only then does WriteObject descend through the
 * tree, so a reference can name an object that is written later. Values equal to the defaults of
 * tag, layer and active are left out to keep files short. SaveDocument is a separate last step
 * that puts a finished document on disk.
 */
#include "content/ObjectWriter.h"

#include <fmt/format.h>


#include "content/AssetDatabase.h"
#include "content/ContentError.h"
#include "content/Reflection.h"
#include "core/Files.h"
#include "core/GameObject.h"
#include "core/Layers.h"
#include "core/Log.h"
#include "core/Scene.h"

namespace eng::content {

namespace {

// Both objects still get an entry in objectPaths. With two roots named "Enemy", each maps to
// "Enemy", and on reading that path leads to the first.
void CollectPaths(const GameObject& go, const std::string& path, WriteContext& w,
                  std::unordered_map<std::string, const GameObject*>& taken) {
    if (!taken.emplace(path, &go).second)
        log::Warning(fmt::format(
            "Two objects at '{}': references to the second are written to the first", path));
    w.objectPaths.emplace(&go, path);
    for (Transform* ch : go.transform().children())
        CollectPaths(ch->gameObject(), path + "/" + ch->gameObject().name(), w, taken);
}

Json WriteObject(const GameObject& go, WriteContext& w) {
    Json o = Json::object();
    o["name"] = go.name();
    // "Untagged", layer 0 and active are what a missing key stands for, so they are not written.
    if (go.tag() != "Untagged") o["tag"] = go.tag();
    if (go.layer() != 0) {
        const std::string& n = layers::LayerToName(go.layer());
        if (n.empty()) {
            // A layer without a name is written as its number, which the reader accepts as well as
            // a name.
            o["layer"] = go.layer();
        } else {
            o["layer"] = n;
        }
    }
    if (!go.activeSelf()) o["active"] = false;
    const Transform& t = go.transform();
    if (const TypeReflection* r = reflection::Of(t)) {
        Json tj = Json::object();
        const void* self = r->fromComponent(const_cast<Transform*>(&t));
        r->WriteFields(self, w, tj, r->DefaultValue());
        // Written only for derived transforms; without it the reader creates the default one. It
        // also keeps tj from being empty, so the type survives even if no field was written.
        if (&t.type() != &ComponentTypeOf<Transform>()) tj["type"] = t.TypeName();
        if (!tj.empty()) o["transform"] = std::move(tj);
    }
    Json comps = Json::array();
    const auto& list = go.components();
    // Starts at 1 because the transform, written above under its own key, takes the first place in
    // the list.
    for (size_t i = 1; i < list.size(); ++i) {
        const Component& c = *list[i];
        if (c.isDestroyed()) continue;
        Json cj = Json::object();
        cj["type"] = c.TypeName();
        if (!c.enabled()) cj["enabled"] = false;
        if (const TypeReflection* r = reflection::Of(c))
            r->WriteFields(r->fromComponent(const_cast<Component*>(&c)), w, cj, r->DefaultValue());
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) o["components"] = std::move(comps);
    Json children = Json::array();
    for (Transform* ch : t.children())
        if (!ch->gameObject().isDestroyed()) children.push_back(WriteObject(ch->gameObject(), w));
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

}  // namespace

Json WriteObjects(const std::vector<const GameObject*>& roots, AssetDatabase* assets) {
    WriteContext w(assets);
    std::unordered_map<std::string, const GameObject*> taken;
    for (const GameObject* r : roots) CollectPaths(*r, r->name(), w, taken);
    Json list = Json::array();
    for (const GameObject* r : roots) list.push_back(WriteObject(*r, w));
    // The inner braces form a pair that starts with a string, which nlohmann turns into an object
    // with one key, not an array.
    return Json{{"objects", std::move(list)}};
}

Json WriteScene(const Scene& scene, AssetDatabase* assets) {
    std::vector<const GameObject*> roots;
    for (Transform* t : scene.roots())
        if (!t->gameObject().isDestroyed()) roots.push_back(&t->gameObject());
    return WriteObjects(roots, assets);
}

// Paths start with the root's own name, matching ReadPrefab, which reads the root with an empty
// parent path.
Json WritePrefab(const GameObject& root, AssetDatabase* assets) {
    WriteContext w(assets);
    std::unordered_map<std::string, const GameObject*> taken;
    CollectPaths(root, root.name(), w, taken);
    return Json{{"root", WriteObject(root, w)}};
}

// No paths are collected here, so the context's objectPaths holds no entries while the fields are
// written.
Json WriteValue(const TypeReflection& type, const void* value, AssetDatabase* assets) {
    WriteContext w(assets);
    Json o = Json::object();
    type.WriteFields(value, w, o, type.DefaultValue());
    return o;
}

// The document is indented by two spaces and ends with a newline. A failed write becomes a
// ContentError that names the file and the cause.
void SaveDocument(AssetDatabase& assets, const std::string& path, const Json& doc) {
    std::filesystem::path file = assets.FileOf(path);
    std::string error;
    if (!files::WriteFileAtomic(file.string(), doc.dump(2) + "\n", &error))
        throw ContentError(fmt::format("{}: cannot be written: {}", assets.DisplayName(path), error));
}

}  // namespace eng::content
