// Both ends of every joint under a ragdoll root, to see whether the chain stretches: each
// joint's anchor, and the same point as it lay in the connected part when the probe was made.
#pragma once

#include <algorithm>
#include <vector>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics/Joint.h"
#include "physics/Rigidbody.h"

namespace testmain {

struct JointProbe {
    struct End {
        eng::Transform* self;
        eng::Vec3 anchor;  // local to self
        eng::Transform* other;
        eng::Vec3 otherLocal;  // the same point local to other, as built
    };
    std::vector<End> ends;

    /// Reads the joints of the root's parts; make it while the ragdoll is in its built pose.
    explicit JointProbe(eng::Transform& root) {
        for (eng::Transform* part : root.children())
            for (eng::Joint* j : part->gameObject().GetComponents<eng::Joint>()) {
                eng::Transform& other = j->connectedBody->transform();
                ends.push_back({part, j->anchor, &other,
                                other.InverseTransformPoint(part->TransformPoint(j->anchor))});
            }
    }
    /// The largest distance between the two ends of a joint, in world units.
    float WorstSeparation() const {
        float worst = 0.0f;
        for (const End& e : ends)
            worst = std::max(worst, glm::distance(e.self->TransformPoint(e.anchor),
                                                  e.other->TransformPoint(e.otherLocal)));
        return worst;
    }
};

}  // namespace testmain
