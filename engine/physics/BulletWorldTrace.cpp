// The Bullet adapter's views for tests, benchmarks and debugging: the live counts, the call
// trace (BulletTrace.h) and the state hash that shows where two runs part ways.
#include "physics/BulletWorld.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "physics/BulletWorldImpl.h"

namespace eng::physics {

int BulletWorld::bodyCount() const {
    return impl_->bodies.live;
}
int BulletWorld::colliderCount() const {
    return impl_->colliders.live;
}

void BulletWorld::SetTrace(BulletTrace* trace) {
    impl_->trace = trace;
    if (trace) trace->settings = impl_->settings;
}

uint64_t BulletWorld::StateHash() const {
    std::vector<std::pair<uint64_t, const BodyRec*>> live;
    for (const auto& b : impl_->bodies.items)
        if (b->live) live.emplace_back(b->serial, b.get());
    std::sort(live.begin(), live.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    StateHasher h;
    for (const auto& [serial, b] : live) {
        const btTransform& t = b->rb->getWorldTransform();
        btQuaternion q = t.getRotation();
        const btVector3& v = b->rb->getLinearVelocity();
        for (float f : {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.x(), q.y(),
                        q.z(), q.w(), v.x(), v.y(), v.z()})
            h.Add(f);
    }
    return h.h;
}

}  // namespace eng::physics
