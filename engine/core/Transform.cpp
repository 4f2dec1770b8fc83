/*
 * Builds world poses for a tree of objects on demand from local position, rotation and scale, and
 * moves objects within that tree. Local setters store the value, take a new stamp from a
 * process-wide counter and mark the subtree dirty; the next read of a world value rebuilds the
 * matrix, parents first. World-space setters convert through the parent and end in the local ones.
 * Links are kept on both sides, with parentless transforms listed in their scene's roots, so
 * re-parenting must update the lists before it dirties the subtree.
 */
#include "core/Transform.h"

#include <algorithm>

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Log.h"

namespace eng {

namespace {
// Stamps of changes, increasing over the process: a transform's version is the latest stamp on
// it and its ancestors.
uint64_t gChangeStamp = 1;
}  // namespace

Transform::Transform() : stamp_(++gChangeStamp) {}

// Copies the local pose only: parent, children and cached matrices keep their defaults, so the
// copy starts dirty and must still be linked into a hierarchy.
Transform::Transform(const Transform& o)
    : Component(o),
      localPosition_(o.localPosition_),
      localRotation_(o.localRotation_),
      localScale_(o.localScale_),
      stamp_(++gChangeStamp) {}

// Refreshing cleans the ancestors first by recursion, which keeps the rule that a clean transform
// has clean ancestors. For example, local x 1 under an unrotated root at x 5 with scale 2 gives
// world x 7.
const Mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
        if (parent_) {
            world_ = parent_->localToWorldMatrix() * local;
            // Kept apart from the matrix, whose axes also carry scale and so don't give a unit
            // rotation directly.
            worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
        } else {
            world_ = local;
            worldRotation_ = localRotation_;
        }
        dirty_ = false;
        // The inverse is only flagged here; inverting is left to the first caller that asks for
        // it.
        inverseStale_ = true;
    }
    return world_;
}

const Mat4& Transform::worldToLocalMatrix() const {
    const Mat4& world = localToWorldMatrix();
    if (inverseStale_) {
        worldInverse_ = glm::inverse(world);
        inverseStale_ = false;
    }
    return worldInverse_;
}

// With own stamp 5, parent 9 and grandparent 7 the result is 9. A re-parented transform takes a
// new highest stamp, so its version grows even under ancestors that changed long ago.
uint64_t Transform::version() const {
    // No matrix is made for it: the sync of every body and collider asks each step.
    uint64_t v = stamp_;
    for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->stamp_);
    return v;
}

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

Quat Transform::rotation() const {
    // Called for its side effect: it refreshes worldRotation_ when dirty.
    localToWorldMatrix();
    return worldRotation_;
}

// Multiplies axis by axis up the parents and ignores their rotations; nothing is cached, so each
// call walks the chain.
Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vec3& p) {
    if (parent_) {
        SetLocalPosition(Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1.0f)));
    } else {
        SetLocalPosition(p);
    }
}

void Transform::SetRotation(const Quat& q) {
    // World is parent times local, so the parent's inverse has to stand on the left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetRotation(q);
    SetPosition(p);
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    stamp_ = ++gChangeStamp;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    stamp_ = ++gChangeStamp;
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    stamp_ = ++gChangeStamp;
    MarkDirty();
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f));
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    // Within about 1e-6 units of the target there is no usable direction, so the rotation stays.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(math::LookRotation(d, worldUp));
}

void Transform::MarkDirty() {
    // A dirty transform's descendants are dirty too (a child is only cleaned after its parent).
    if (dirty_) return;
    dirty_ = true;
    // Reached only when going from clean to dirty: several sets before the next world read notify
    // once.
    OnTransformChanged();
    for (Transform* c : children_) c->MarkDirty();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[index];
}

// Each name is matched against direct children only, and the first match wins: "A/B" looks for A
// here, then B under A. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name() == name) {
                next = c;
                break;
            }
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>& list =
        parent_ ? parent_->children_ : gameObject().scene()->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == this) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>& list = parent_ ? parent_->children_ : gameObject().scene()->roots_;
    int cur = GetSiblingIndex();
    if (cur < 0) return;
    list.erase(list.begin() + cur);
    // Clamped after the removal, so the index counts the other siblings: moving A to 1 in [A, B,
    // C] gives [B, A, C].
    index = math::Clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// Leaves the transform in no list and its cached pose untouched; the caller must link it again and
// dirty it.
void Transform::DetachFromParent() {
    std::vector<Transform*>& list = parent_ ? parent_->children_ : gameObject().scene()->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == this) {
            list.erase(list.begin() + static_cast<long>(i));
            break;
        }
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) {
        log::Error(fmt::format("Cannot parent '{}' under its own descendant '{}'",
                               gameObject().Path(), parent->gameObject().Path()));
        return;
    }
    // Read before detaching, since lossyScale walks the parent links that are about to change.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();

    DetachFromParent();
    GameObject& go = gameObject();
    if (parent && parent->gameObject().scene() != go.scene()) {
        Engine::Current().MoveToScene(go, *parent->gameObject().scene());
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
    } else {
        go.scene()->roots_.push_back(this);
    }

    if (worldPositionStays) {
        Vec3 ps = parent ? parent->lossyScale() : Vec3(1.0f);
        // A zero parent scale can't be divided out, so that axis takes the world scale instead of
        // infinity or NaN.
        auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
        localScale_ = Vec3(safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                           safeDiv(worldScale.z, ps.z));
        localRotation_ =
            glm::normalize(parent ? glm::inverse(parent->rotation()) * worldRot : worldRot);
        localPosition_ = parent ? Vec3(parent->worldToLocalMatrix() *
                                       Vec4(worldPos, 1.0f))
                                : worldPos;
    }
    // The new parent may be dirty while this subtree is clean: mark it all.
    stamp_ = ++gChangeStamp;
    ForceDirtySubtree();
    go.RefreshActive(parent ? parent->gameObject().activeInHierarchy() : true);
}

// Unlike MarkDirty it doesn't stop at a transform that is already dirty, so every descendant is
// reached and notified.
void Transform::ForceDirtySubtree() {
    dirty_ = true;
    OnTransformChanged();
    for (Transform* c : children_) c->ForceDirtySubtree();
}

}  // namespace eng
