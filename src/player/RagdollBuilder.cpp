#include "player/RagdollBuilder.h"

#include <memory>

#include "core/Engine.h"
#include "physics/BoxCollider.h"
#include "physics/ConeTwistJoint.h"
#include "physics/HingeJoint.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "player/PlayerController.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "vcam/ImpulseSource.h"

using eng::GameObject;
using eng::Vec3;

namespace {

std::shared_ptr<eng::Material> Paint(const char* name, const eng::Color& c) {
    auto m = std::make_shared<eng::Material>();
    m->name = name;
    m->color = c;
    return m;
}

struct Paints {
    std::shared_ptr<eng::Material> skin = Paint("Skin", {1.0f, 0.78f, 0.6f, 1});
    std::shared_ptr<eng::Material> shirt = Paint("Shirt", {0.98f, 0.78f, 0.12f, 1});
    std::shared_ptr<eng::Material> trousers = Paint("Trousers", {0.18f, 0.2f, 0.32f, 1});
    std::shared_ptr<eng::Material> red = Paint("MagnetRed", {0.92f, 0.12f, 0.1f, 1});
    std::shared_ptr<eng::Material> blue = Paint("MagnetBlue", {0.1f, 0.35f, 0.95f, 1});
};

/// A mesh on its own child, so that the part's colliders keep the part's unit scale.
void Show(GameObject& part, eng::PrimitiveType shape, const Vec3& size, const Vec3& at,
          const std::shared_ptr<eng::Material>& paint) {
    GameObject& look = eng::CreateGameObject("Mesh", &part.transform());
    look.SetLayer(part.layer());
    look.transform().SetLocalPosition(at);
    look.transform().SetLocalScale(size);
    look.AddComponent<eng::MeshFilter>()->sharedMesh = eng::Mesh::Shared(shape);
    look.AddComponent<eng::MeshRenderer>()->SetSharedMaterial(paint);
}

eng::Rigidbody& Body(GameObject& part, float mass) {
    auto* rb = part.AddComponent<eng::Rigidbody>();
    rb->mass = mass;
    rb->angularDrag = 0.6f;
    // The course is a plane: parts swing in it but never drift out of it.
    rb->constraints = eng::RigidbodyConstraints::FreezePositionZ;
    return *rb;
}

GameObject& Part(eng::Transform& root, const char* name, const Vec3& at) {
    GameObject& go = eng::CreateGameObject(name, &root);
    go.transform().SetLocalPosition(at);
    return go;
}

/// Links `part` (its body made already) to `to` at `anchor` (in part's local space); twist about
/// `axis`.
void Cone(GameObject& part, eng::Rigidbody& to, const Vec3& anchor, const Vec3& axis, float swing,
          float twist) {
    auto* j = part.AddComponent<eng::ConeTwistJoint>();
    j->connectedBody = &to;
    j->anchor = anchor;
    j->axis = axis;
    j->swing1Limit = j->swing2Limit = swing;
    j->twistLimit = twist;
}

void Hinge(GameObject& part, eng::Rigidbody& to, const Vec3& anchor, const Vec3& axis, float min,
           float max) {
    auto* j = part.AddComponent<eng::HingeJoint>();
    j->connectedBody = &to;
    j->anchor = anchor;
    j->axis = axis;
    j->useLimits = true;
    j->minAngle = min;
    j->maxAngle = max;
}

}  // namespace

void BuildRagdoll(eng::Transform* parent) {
    static const Paints paints;
    GameObject& ragdoll = eng::CreateGameObject("Ragdoll", parent);
    eng::Transform& root = ragdoll.transform();

    // The body: the controller's part. Its magnets are rigid parts of it, 1.3 units out at the
    // hands, so that resting 1.3 units off a connector puts the magnet on the connector.
    GameObject& body = Part(root, "Body", {0, 0, 0});
    body.SetTag("Player");
    body.SetLayer(eng::layers::NameToLayer("Player"));
    eng::Rigidbody& torso = Body(body, 2.0f);
    // Rotation only about the view axis: the right axis, which picks the magnet, stays in the
    // course's plane.
    torso.constraints |=
        eng::RigidbodyConstraints::FreezeRotationX | eng::RigidbodyConstraints::FreezeRotationY;
    body.AddComponent<eng::BoxCollider>()->size = {0.5f, 0.7f, 0.3f};
    Show(body, eng::PrimitiveType::Cube, {0.5f, 0.7f, 0.3f}, {0, 0, 0}, paints.shirt);
    auto magnet = [&](const char* tag, float side, eng::PrimitiveType shape,
                      const std::shared_ptr<eng::Material>& paint) {
        GameObject& m = eng::CreateGameObject(tag, &body.transform());
        m.SetTag(tag);
        m.SetLayer(body.layer());
        m.transform().SetLocalPosition({side * 1.1f, 0, 0});
        m.AddComponent<eng::SphereCollider>()->radius = 0.2f;
        // Red is a block, blue a disc: told apart by shape as well as colour.
        Show(m, shape, Vec3(0.36f), {0, 0, 0}, paint);
        return &m.transform();
    };
    eng::Transform* right = magnet("MagnetRight", -1.0f, eng::PrimitiveType::Cube, paints.red);
    eng::Transform* left = magnet("MagnetLeft", 1.0f, eng::PrimitiveType::Cylinder, paints.blue);
    auto* impulse = body.AddComponent<eng::vcam::ImpulseSource>();
    impulse->duration = 0.2f;
    impulse->amplitude = 0.15f;
    auto* pc = body.AddComponent<PlayerController>();
    pc->force = 12.0f;
    pc->magnetRight = right;
    pc->magnetLeft = left;

    // Limbs stay on "Default": the player ignores their touches, and only the body dies on
    // hazards.
    GameObject& head = Part(root, "Head", {0, 0.62f, 0});
    head.AddComponent<eng::SphereCollider>()->radius = 0.24f;
    Show(head, eng::PrimitiveType::Sphere, Vec3(0.48f), {0, 0, 0}, paints.skin);
    Body(head, 0.6f);
    Cone(head, torso, {0, -0.27f, 0}, {0, 1, 0}, 30.0f, 20.0f);

    for (float side : {-1.0f, 1.0f}) {
        const bool isRight = side < 0;
        GameObject& arm = Part(root, isRight ? "RightArm" : "LeftArm", {side * 0.6f, 0.1f, 0});
        arm.AddComponent<eng::BoxCollider>()->size = {0.6f, 0.13f, 0.13f};
        Show(arm, eng::PrimitiveType::Cube, {0.6f, 0.13f, 0.13f}, {0, 0, 0}, paints.skin);
        Body(arm, 0.35f);
        Cone(arm, torso, {-side * 0.33f, 0, 0}, {1, 0, 0}, 25.0f, 10.0f);

        GameObject& thigh =
            Part(root, isRight ? "RightThigh" : "LeftThigh", {side * 0.13f, -0.6f, 0});
        thigh.AddComponent<eng::BoxCollider>()->size = {0.17f, 0.45f, 0.17f};
        Show(thigh, eng::PrimitiveType::Cube, {0.17f, 0.45f, 0.17f}, {0, 0, 0}, paints.trousers);
        eng::Rigidbody& thighBody = Body(thigh, 0.6f);
        Cone(thigh, torso, {0, 0.24f, 0}, {0, 1, 0}, 45.0f, 15.0f);

        GameObject& shin =
            Part(root, isRight ? "RightShin" : "LeftShin", {side * 0.13f, -1.07f, 0});
        shin.AddComponent<eng::BoxCollider>()->size = {0.15f, 0.45f, 0.15f};
        Show(shin, eng::PrimitiveType::Cube, {0.15f, 0.45f, 0.15f}, {0, 0, 0}, paints.trousers);
        Body(shin, 0.45f);
        // Knees bend one way only.
        Hinge(shin, thighBody, {0, 0.24f, 0}, {1, 0, 0}, -110.0f, 0.0f);
    }
}
