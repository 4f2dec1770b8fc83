// The course of a level as it is played: the pieces the template lists under its child
// "Course" (the whole level when there is none) that a magnet holds on to (a Stickable on the
// layer "StickableRed" or "StickableBlue"), in the order the template lists them (the start
// piece first), then the first object on the layer "Finish".
#pragma once

#include <vector>

#include "core/Engine.h"

namespace util {

/// The pieces of the level's course in play order, the finish last (when there is one).
std::vector<eng::Transform*> CoursePieces(eng::GameObject& level);

/// The piece after `current` on the course; the second piece (the first hop's target) when
/// `current` is null or not on the course; null after the last one. With several ragdolls
/// taking turns (`stride` of them) the course lists their pieces turn by turn: a player's next
/// piece is `stride` places on, the finish when that is past the end.
eng::Transform* NextOnCourse(const std::vector<eng::Transform*>& course,
                             const eng::Transform* current, int stride = 1);

}  // namespace util
