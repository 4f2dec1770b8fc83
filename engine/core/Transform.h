// Transform: position, rotation and scale of a GameObject, and its place in the hierarchy.
// Positions are world units, rotations unit quaternions, Euler angles degrees (Z, then X, then Y).
#pragma once

#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"

namespace eng {

class Transform : public Component {
public:
    Transform();
    Transform(const Transform& o);
    ~Transform() override = default;

    // World space.
    Vec3 position() const;
    void SetPosition(const Vec3& p);
    Quat rotation() const;
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
    /// World scale as far as a scale can express it (exact without skew).
    Vec3 lossyScale() const;

    // Relative to the parent.
    const Vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p);
    const Quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s);

    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

    const Mat4& localToWorldMatrix() const;
    /// The inverse of localToWorldMatrix, kept until the world pose changes: children placed in
    /// world space each step (bodies under a moving parent) share one inversion.
    const Mat4& worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
    /// Turns so that forward points at the target (world up as the up hint).
    void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Re-parents (nullptr: to the scene root). With worldPositionStays the world pose is kept,
    /// otherwise the local pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    /// Makes room for this many children, so that parenting objects here later (a rider on a
    /// moving piece) allocates nothing.
    void ReserveChildren(int count) { children_.reserve(static_cast<size_t>(count > 0 ? count : 0)); }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// A child by name, or by a path of names separated by '/'; nullptr when absent.
    Transform* Find(std::string_view path) const;
    Transform& root();
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    /// Grows with every change of this transform or an ancestor (cheap change detection: a walk
    /// up the parents, no matrix).
    uint64_t version() const;

protected:
    /// Called after the world pose of this transform or an ancestor changed.
    virtual void OnTransformChanged() {}

private:
    friend class GameObject;
    friend class Engine;
    void MarkDirty();
    void ForceDirtySubtree();
    void DetachFromParent();

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    mutable Mat4 worldInverse_{1.0f};
    mutable bool inverseStale_ = true;
    uint64_t stamp_ = 1;  // when the local pose or the parent last changed
};

}  // namespace eng
