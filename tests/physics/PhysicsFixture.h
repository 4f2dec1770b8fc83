// A small fixture for physics tests: a fresh engine stepping one physics step per frame,
// helpers to build bodies and colliders, and a component that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/Layers.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Collision.h"
#include "physics/ConeTwistJoint.h"
#include "physics/HingeJoint.h"
#include "physics/Physics.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

namespace eng::testing {

/// Records OnCollision and OnTriggerEnter calls.
class Recorder : public Component {
  public:
    struct Hit {
        std::string other;     // the other party's object
        std::string otherCol;  // the other collider's object
        std::string ownTag;    // tag of this side's collider at the first point
        Vec3 normal{0.0f};
        Vec3 relativeVelocity{0.0f};
        int points = 0;
    };
    std::vector<Hit> collisions;
    std::vector<std::string> triggers;
    /// Called from OnCollision (tests that act inside a handler).
    std::function<void(const Collision&)> onCollision;

    void OnCollision(const Collision& c) override {
        Hit h;
        h.other = c.gameObject->name();
        h.otherCol = c.collider->gameObject().name();
        h.ownTag = c.contacts[0].thisCollider->gameObject().tag();
        h.normal = c.contacts[0].normal;
        h.relativeVelocity = c.relativeVelocity;
        h.points = c.contactCount();
        collisions.push_back(h);
        if (onCollision) onCollision(c);
    }
    void OnTriggerEnter(Collider& other) override { triggers.push_back(other.gameObject().name()); }
};

class PhysicsTest : public ::testing::Test {
  protected:
    TestWorld w{EngineConfig{}, 0.02f};

    GameObject& Make(const std::string& name, const Vec3& pos, Transform* parent = nullptr) {
        GameObject& go = w.Create(name, parent);
        go.transform().SetPosition(pos);
        return go;
    }
    /// A static box.
    GameObject& StaticBox(const std::string& name, const Vec3& pos, const Vec3& size,
                          int layer = 0) {
        GameObject& go = Make(name, pos);
        go.SetLayer(layer);
        go.AddComponent<BoxCollider>()->size = size;
        return go;
    }
    GameObject& Floor() { return StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20}); }
    /// A dynamic sphere body.
    GameObject& Ball(const std::string& name, const Vec3& pos, float radius = 0.5f,
                     float mass = 1.0f) {
        GameObject& go = Make(name, pos);
        go.AddComponent<SphereCollider>()->radius = radius;
        go.AddComponent<Rigidbody>()->mass = mass;
        return go;
    }
    static Rigidbody& Body(GameObject& go) { return *go.GetComponent<Rigidbody>(); }
};

}  // namespace eng::testing
