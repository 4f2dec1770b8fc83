// A six-part test ragdoll: chest, head, upper arm, forearm (hinge), hips, thigh, under a root
// object without a body, as the game's player is built.
#pragma once

#include <vector>

#include "PhysicsFixture.h"

namespace eng::testing {

// Holds plain pointers to objects created in the TestWorld and deletes none of them, so use it
// only while that world and its objects exist.
struct Ragdoll {
    GameObject* root = nullptr;
    std::vector<GameObject*> parts;
    struct Link {
        GameObject* a;
        GameObject* b;
        Vec3 anchorA;  // local to a
        Vec3 anchorB;  // the same point, local to b, at build time
    };
    std::vector<Link> links;

    /// Largest distance between the two ends of any joint (world units).
    float WorstSeparation() const {
        // Both ends of a link start as the same world point, so the result is about 0 after
        // building and grows as the solver lets a joint drift apart. With no links it stays 0.
        float worst = 0.0f;
        for (const Link& l : links) {
            Vec3 pa = l.a->transform().TransformPoint(l.anchorA);
            Vec3 pb = l.b->transform().TransformPoint(l.anchorB);
            worst = std::max(worst, glm::distance(pa, pb));
        }
        return worst;
    }
};

// The root is placed and turned before any part is made, because parts and anchors are given in
// local space and follow it.
inline Ragdoll BuildRagdoll(TestWorld& w, const Vec3& at, bool kinematicChest,
                            const Quat& turn = Quat(1, 0, 0, 0)) {
    Ragdoll r;
    r.root = &w.Create("Ragdoll");
    r.root->transform().SetPosition(at);
    r.root->transform().SetRotation(turn);
    auto part = [&](const char* name, Vec3 local, Vec3 size, float mass) {
        GameObject& go = w.Create(name, &r.root->transform());
        go.transform().SetLocalPosition(local);
        go.AddComponent<BoxCollider>()->size = size;
        auto* rb = go.AddComponent<Rigidbody>();
        rb->mass = mass;
        rb->angularDrag = 0.5f;
        r.parts.push_back(&go);
        return &go;
    };
    GameObject* chest = part("Chest", {0, 0, 0}, {0.6f, 0.6f, 0.3f}, 3.0f);
    // A kinematic chest is not moved by gravity or by its joints, so the other parts hang from it;
    // otherwise the whole figure falls.
    chest->GetComponent<Rigidbody>()->isKinematic = kinematicChest;
    GameObject* head = part("Head", {0, 0.55f, 0}, {0.3f, 0.3f, 0.3f}, 1.0f);
    GameObject* arm = part("UpperArm", {0.6f, 0.2f, 0}, {0.5f, 0.15f, 0.15f}, 1.0f);
    GameObject* fore = part("Forearm", {1.1f, 0.2f, 0}, {0.45f, 0.12f, 0.12f}, 0.8f);
    GameObject* hips = part("Hips", {0, -0.55f, 0}, {0.5f, 0.35f, 0.3f}, 2.5f);
    GameObject* thigh = part("Thigh", {0.15f, -1.05f, 0}, {0.18f, 0.55f, 0.18f}, 1.5f);

    // Joins child to parent at an anchor local to the child. Both parts must already stand in
    // their build pose, since the parent's end is worked out from it.
    auto link = [&](GameObject* child, GameObject* parent, Vec3 anchor, Vec3 axis, bool hinge) {
        Joint* j;
        if (hinge) {
            auto* h = child->AddComponent<HingeJoint>();
            h->useLimits = true;
            h->minAngle = -120.0f;
            h->maxAngle = 0.0f;
            j = h;
        } else {
            auto* c = child->AddComponent<ConeTwistJoint>();
            c->swing1Limit = c->swing2Limit = 40.0f;
            c->twistLimit = 20.0f;
            j = c;
        }
        j->connectedBody = parent->GetComponent<Rigidbody>();
        j->anchor = anchor;
        j->axis = axis;
        // Takes the anchor from the child's space through the world into the parent's. For the
        // head, 0.55 - 0.2 puts it at y = 0.35 in the chest's space.
        Vec3 world = child->transform().TransformPoint(anchor);
        r.links.push_back(
            {child, parent, anchor, parent->transform().InverseTransformPoint(world)});
    };
    link(head, chest, {0, -0.2f, 0}, {0, 1, 0}, false);
    link(arm, chest, {-0.25f, 0, 0}, {1, 0, 0}, false);
    // The forearm is the one hinge: it bends about its z axis between -120 and 0 degrees, while
    // the other links swing and twist within a cone.
    link(fore, arm, {-0.25f, 0, 0}, {0, 0, 1}, true);
    link(hips, chest, {0, 0.25f, 0}, {0, 1, 0}, false);
    link(thigh, hips, {0, 0.3f, 0}, {0, 1, 0}, false);
    return r;
}

}  // namespace eng::testing
