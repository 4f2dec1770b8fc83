// Builds the player's ragdoll by code: what a ragdoll prefab holds, for tests and for authoring.
#pragma once

namespace eng {
class Transform;
}

/// Makes "Ragdoll" under `parent` (null: the loaded scene's root): the body with the
/// PlayerController, its rigid body, an impulse source and the two magnet colliders (red
/// "MagnetRight" at the right hand, on the body's -X side; blue "MagnetLeft" at the left hand,
/// +X), and the head ("Ragdoll/Head"), arms and legs as rigid bodies jointed to it. The body
/// starts dynamic; a level places the ragdoll so that it falls onto its first piece.
void BuildRagdoll(eng::Transform* parent);
