/*
 * Keeps a game object's component list, active state and hierarchy path. Components enter through
 * Attach, which binds them to this object and then tells the engine, if one exists. SetActive
 * stores the object's own flag, and RefreshActive carries the combined result down the Transform
 * tree.
 */
#include "core/GameObject.h"

#include "core/Engine.h"
#include "core/Log.h"
#include "core/Scene.h"

#include <stdexcept>
#include <typeinfo>

namespace eng {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

GameObject::~GameObject() {
    // The transform goes last: other components may still look at it while they go.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::Error(fmt::format("Layer {} out of range 0-31 on '{}'", layer, Path()));
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* parent = transform_->parent();
    RefreshActive(parent ? parent->gameObject().activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged result ends the walk here. Setting a child active under an inactive parent
    // gives false && true = false, so the engine hears nothing and the child's subtree is not
    // visited.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (Engine* e = Engine::TryCurrent()) e->OnActiveChanged(*this);
    for (Transform* child : transform_->children()) child->gameObject().RefreshActive(now);
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const Transform* t = transform_ ? transform_->parent() : nullptr; t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

Component* GameObject::AddComponent(const ComponentType& type) {
    if (!type.create) {
        log::Error(fmt::format("Component type {} cannot be created by name", type.name));
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    Component* raw = c.get();
    Attach(std::move(c), type);
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> c, const ComponentType& type) {
    // Type tests are remembered per descriptor: it must be the component's own.
    const Component& added = *c;
    // A descriptor without info skips this check. Throwing before anything is stored leaves the
    // object unchanged, and c frees the component.
    if (type.info && *type.info != typeid(added))
        throw std::logic_error("component attached with the descriptor of " + type.name);
    c->gameObject_ = this;
    c->type_ = &type;
    Component* raw = c.get();
    // The first component must be a Transform: the cast is unchecked, and Path and RefreshActive
    // walk the tree through transform_.
    if (components_.empty()) transform_ = static_cast<Transform*>(raw);
    components_.push_back(std::move(c));
    if (Engine* e = Engine::TryCurrent()) e->OnComponentAttached(*raw);
}

}  // namespace eng
