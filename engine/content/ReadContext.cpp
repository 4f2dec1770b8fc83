/*
 * Builds the location prefix of read errors and settles references between objects in two phases.
 * While values are being read, DeferObject queues a callback; once the objects exist,
 * ResolveDeferred looks each path up and runs it. For writing, ObjectReference goes the other way,
 * from an object to the path that names it.
 */
#include "content/ReadContext.h"

#include <fmt/format.h>

#include "content/AssetDatabase.h"
#include "content/ContentError.h"
#include "core/GameObject.h"
#include "core/Log.h"

namespace eng::content {

std::string ReadContext::Pointer() const {
    std::string p;
    for (const std::string& s : path_) {
        p += '/';
        p += s;
    }
    return p;
}

void ReadContext::Fail(std::string_view what) const {
    FailAt(Pointer(), what);
}

void ReadContext::FailAt(const std::string& pointer, std::string_view what) const {
    throw ContentError(fmt::format("{}: {}: {}", file_, pointer.empty() ? "/" : pointer, what));
}

void ReadContext::DeferObject(std::string objectPath,
                              std::function<std::string(GameObject&)> assign) {
    if (!objectsAllowed_)
        Fail(fmt::format("'{}' is not an asset path; a data asset cannot name scene objects",
                         objectPath));
    // The pointer is taken now because path_ will have moved on by the time the reference is
    // resolved.
    deferred_.push_back({Pointer(), std::move(objectPath), std::move(assign)});
}

void ReadContext::ResolveDeferred(const std::unordered_map<std::string, GameObject*>& objects) {
    std::vector<Deferred> list;
    // Emptying the member first leaves no stale entries behind if a lookup throws, and lets a
    // callback defer again without disturbing this loop.
    list.swap(deferred_);
    for (Deferred& d : list) {
        auto it = objects.find(d.objectPath);
        if (it == objects.end()) {
            std::vector<std::string> names;
            names.reserve(objects.size());
            for (auto& [path, obj] : objects) names.push_back(path);
            FailAt(d.pointer, fmt::format("no object '{}' in this file{}", d.objectPath,
                                          DidYouMean(d.objectPath, names)));
        }
        std::string problem = d.assign(*it->second);
        if (!problem.empty()) FailAt(d.pointer, problem);
    }
}

// The file's own paths win over a template's path. A null obj is written as null without the
// warning.
Json WriteContext::ObjectReference(const GameObject* obj) const {
    if (!obj) return nullptr;
    auto it = objectPaths.find(obj);
    if (it != objectPaths.end()) return it->second;
    if (assets_)
        if (const std::string* p = assets_->TemplatePath(*obj)) return *p;
    log::Warning(
        fmt::format("Reference to '{}' outside the saved file is written as null", obj->Path()));
    return nullptr;
}

}  // namespace eng::content
