// The Bullet adapter's colliders: their Bullet shapes, a body's compound of solid parts, static
// colliders and triggers as objects of their own, and changes of shape, pose and layer.
#include "physics/BulletWorld.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "physics/BulletWorldImpl.h"

namespace eng::physics {
namespace {

// The caller owns the returned shape. Sizes are floored at 1e-4, so zero or negative input still
// gives a valid primitive.
btCollisionShape* MakeShape(const ShapeDesc& d) {
    switch (d.type) {
        case ShapeType::Sphere:
            return new btSphereShape(std::max(d.radius, 1e-4f));
        case ShapeType::Capsule: {
            float r = std::max(d.radius, 1e-4f);
            // Bullet measures a capsule between the cap centres, ShapeDesc from end to end: height
            // 2 with radius 0.5 gives 1. A height below the diameter gives 0, which is a sphere.
            float h = std::max(d.height - 2.0f * r, 0.0f);
            if (d.direction == 0) return new btCapsuleShapeX(r, h);
            if (d.direction == 2) return new btCapsuleShapeZ(r, h);
            return new btCapsuleShape(r, h);
        }
        case ShapeType::Box:
        default:
            return new btBoxShape(Bt(glm::max(d.halfExtents, glm::vec3(1e-4f))));
    }
}

bool IsIdentity(const Pose& p) {
    // q and -q are the same rotation, hence the absolute value of w. The position test is on the
    // squared length, so it allows about 1e-6.
    return glm::dot(p.position, p.position) < 1e-12f && std::abs(p.rotation.w) > 1.0f - 1e-7f;
}

}  // namespace

// Rebuilds a body's collision shape after its parts changed.
void BulletWorld::Impl::ShapeChanged(BodyRec& b) {
    // The body leaves the world before its shape is swapped and returns afterwards, so the broad
    // phase never holds a proxy made for the old shape. A body not yet in the world stays out.
    bool wasIn = b.inWorld;
    RemoveBodyFromWorld(b);
    // Adding a child only grows the compound's bounds, so they are computed afresh to shrink after
    // a removal.
    b.compound->recalculateLocalAabb();
    // A lone part at the body's origin is used as the shape itself, sparing the compound. Any
    // offset or rotation needs the compound to carry it.
    b.direct = b.parts.size() == 1 && IsIdentity(ColliderAt(b.parts[0]).pose);
    btCollisionShape* shape = &emptyShape;
    if (b.direct)
        shape = ColliderAt(b.parts[0]).shape.get();
    else if (!b.parts.empty())
        shape = b.compound.get();
    b.rb->setCollisionShape(shape);
    // Lets CollectContacts name the collider without a lookup; 0 sends it through Resolve, which
    // goes by child index.
    b.rec.single = b.direct ? b.parts[0] : 0;
    b.rec.singleSerial = b.direct ? ColliderAt(b.parts[0]).serial : 0;
    b.rec.solid = !b.parts.empty();
    ApplyMass(b);
    if (wasIn) {
        AddBodyToWorld(b);
        // Bullet gives a dynamic body the world's gravity when it is added, which would undo
        // useGravity being off, so the body's own setting is applied after the add.
        if (!b.kinematic) ApplyGravity(b);
    }
}

void BulletWorld::Impl::DestroyColliderAt(uint32_t slot) {
    ColliderRec& c = ColliderAt(slot);
    if (c.object) {
        world->removeCollisionObject(c.object.get());
        if (c.body) {
            auto& t = BodyAt(c.body).triggers;
            t.erase(std::find(t.begin(), t.end(), slot));
        }
    } else if (c.body) {
        BodyRec& b = BodyAt(c.body);
        int idx = c.child;
        b.compound->removeChildShapeByIndex(idx);  // moves the last child into idx
        // The parts list must mirror the compound's child order, so it makes the same swap:
        // removing index 0 from {7, 9, 12} leaves {12, 9}, and collider 12 gets child 0. When the
        // last part goes, there is no index to mend.
        b.parts[idx] = b.parts.back();
        b.parts.pop_back();
        if (idx < static_cast<int>(b.parts.size())) ColliderAt(b.parts[idx]).child = idx;
        ShapeChanged(b);
    }
    // Freed last, because the rigid body may be using this very shape until ShapeChanged has
    // replaced it.
    colliders.Free(slot);
}

ColliderId BulletWorld::CreateCollider(const ColliderDesc& d) {
    Impl& w = *impl_;
    // A stale body id gives null here, and the collider is then made without a body, its pose read
    // as world space.
    BodyRec* body = d.body ? w.Body(d.body) : nullptr;
    uint32_t slot = w.colliders.Allocate();
    ColliderRec& c = w.ColliderAt(slot);
    c.serial = w.nextSerial++;
    c.body = body ? d.body.index : 0;
    c.desc = d.shape;
    c.pose = d.pose;
    c.trigger = d.isTrigger;
    c.layer = glm::clamp(d.layer, 0, kLayers - 1);
    c.user = d.user;
    c.shape.reset(MakeShape(d.shape));
    c.rec =
        ObjRec{ObjRec::kCollider, slot, c.body, c.layer, body && !body->kinematic, c.trigger, true};
    if (body && !c.trigger) {
        // Taken before both appends, so the number is the new part's index in the parts list and
        // in the compound alike.
        c.child = static_cast<int>(body->parts.size());
        body->parts.push_back(slot);
        body->compound->addChildShape(Bt(d.pose), c.shape.get());
        w.ShapeChanged(*body);
    } else {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.rec.single = slot;
        c.rec.singleSerial = c.serial;
        c.object->setUserPointer(&c.rec);
        // Without contact response Bullet still reports the overlap but pushes nothing apart.
        int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        if (body) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            // Bullet skips a pair when both sides are inactive; a trigger that never sleeps keeps
            // being tested against sleeping bodies.
            c.object->setActivationState(DISABLE_DEACTIVATION);
            body->triggers.push_back(slot);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        }
        c.object->setCollisionFlags(flags);
        c.object->setWorldTransform(w.ColliderWorld(c));
        w.AddObjectToWorld(c);
    }
    if (TraceOp* op = w.Record(TraceOp::Kind::CreateCollider)) {
        c.traceId = op->collider = ++w.trace->colliderCount;
        op->body = body ? body->traceId : 0;
        op->index = static_cast<uint32_t>(w.trace->colliders.size());
        ColliderDesc copy = d;
        // The stored copy names the body by its trace number, since a live slot means nothing
        // outside this world.
        copy.body = BodyId{op->body, 0};
        w.trace->colliders.push_back(copy);
    }
    return ColliderId{slot, c.generation};
}

void BulletWorld::DestroyCollider(ColliderId id) {
    ColliderRec* c = impl_->Collider(id);
    if (!c) return;
    impl_->RecordCollider(TraceOp::Kind::DestroyCollider, *c);
    impl_->DestroyColliderAt(id.index);
}

bool BulletWorld::IsAlive(ColliderId id) const {
    return impl_->Collider(id) != nullptr;
}

BodyId BulletWorld::ColliderBody(ColliderId id) const {
    ColliderRec* c = impl_->Collider(id);
    if (!c || c->body == 0) return {};
    // The collider stores only the slot. Reading the current generation is sound because
    // DestroyBody takes the body's colliders with it.
    return BodyId{c->body, impl_->BodyAt(c->body).generation};
}

uint64_t BulletWorld::ColliderUser(ColliderId id) const {
    ColliderRec* c = impl_->Collider(id);
    return c ? c->user : 0;
}

void BulletWorld::SetColliderShape(ColliderId id, const ShapeDesc& shape, const Pose& pose) {
    Impl& w = *impl_;
    ColliderRec* c = w.Collider(id);
    if (!c) return;
    if (TraceOp* op = w.RecordCollider(TraceOp::Kind::SetColliderShape, *c)) {
        op->index = static_cast<uint32_t>(w.trace->shapes.size());
        op->pose = pose;
        w.trace->shapes.push_back(shape);
    }
    // A round collider resized (a coin shrinking in flight) keeps its shape and its place in
    // the broad phase: no new shape, no new proxy.
    if (c->object && shape.type == ShapeType::Sphere && c->desc.type == ShapeType::Sphere) {
        c->desc = shape;
        c->pose = pose;
        static_cast<btSphereShape*>(c->shape.get())
            ->setUnscaledRadius(std::max(shape.radius, 1e-4f));
        c->object->setWorldTransform(w.ColliderWorld(*c));
        if (w.UpdateAabb(c->object.get()) && c->body == 0) bullet::KeepAmongMoving(c->object.get());
        return;
    }
    c->desc = shape;
    c->pose = pose;
    // Keeps the old shape alive to the end of the function, as the object or the compound points
    // at it until the swap below is done.
    std::unique_ptr<btCollisionShape> old = std::move(c->shape);
    c->shape.reset(MakeShape(shape));
    if (c->object) {
        w.world->removeCollisionObject(c->object.get());
        c->object->setCollisionShape(c->shape.get());
        c->object->setWorldTransform(w.ColliderWorld(*c));
        w.AddObjectToWorld(*c);
    } else {
        BodyRec& b = w.BodyAt(c->body);
        b.compound->removeChildShapeByIndex(c->child);
        b.parts[c->child] = b.parts.back();
        b.parts.pop_back();
        if (c->child < static_cast<int>(b.parts.size()))
            w.ColliderAt(b.parts[c->child]).child = c->child;
        // The part returns at the end of the list, so its child index changes: reshaping 7 in {7,
        // 9, 12} gives {12, 9, 7}.
        c->child = static_cast<int>(b.parts.size());
        b.parts.push_back(id.index);
        b.compound->addChildShape(Bt(pose), c->shape.get());
        w.ShapeChanged(b);
    }
}

void BulletWorld::SetColliderPose(ColliderId id, const Pose& pose) {
    Impl& w = *impl_;
    ColliderRec* c = w.Collider(id);
    if (!c) return;
    if (TraceOp* op = w.RecordCollider(TraceOp::Kind::SetColliderPose, *c)) op->pose = pose;
    // Stored first, because ColliderWorld and ShapeChanged both read it below.
    c->pose = pose;
    if (c->object) {
        c->object->setWorldTransform(w.ColliderWorld(*c));
        if (w.UpdateAabb(c->object.get()) && c->body == 0) bullet::KeepAmongMoving(c->object.get());
        // The flag puts a collider on the list once, however often it moves before
        // WakeOnMovedStatics clears both.
        if (c->body == 0 && !c->moved) {
            c->moved = true;
            w.movedStatics.push_back(id.index);
        }
    } else {
        BodyRec& b = w.BodyAt(c->body);
        b.compound->updateChildTransform(c->child, Bt(pose), true);
        // Moving the only part onto or off the body's origin flips whether its shape is used
        // directly, and only that needs ShapeChanged. Otherwise new bounds are enough.
        bool direct = b.parts.size() == 1 && IsIdentity(pose);
        if (direct != b.direct)
            w.ShapeChanged(b);
        else if (b.inWorld)
            w.world->updateSingleAabb(b.rb.get());
    }
}

void BulletWorld::SetColliderLayer(ColliderId id, int layer) {
    ColliderRec* c = impl_->Collider(id);
    layer = glm::clamp(layer, 0, kLayers - 1);
    if (!c || c->layer == layer) return;
    if (TraceOp* op = impl_->RecordCollider(TraceOp::Kind::SetColliderLayer, *c)) op->layer = layer;
    c->layer = layer;
    // A solid part only stores its layer, for queries; its contacts are filtered by the body's
    // layer, so there is nothing to refresh.
    if (c->object) {
        c->rec.layer = layer;
        impl_->Refresh(c->object.get());
    }
}

Pose BulletWorld::ColliderWorldPose(ColliderId id) const {
    ColliderRec* c = impl_->Collider(id);
    return c ? Glm(impl_->ColliderWorld(*c)) : Pose{};
}

}  // namespace eng::physics
