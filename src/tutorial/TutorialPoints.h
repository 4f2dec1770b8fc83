// A level template's tutorial targets: the pieces to reach, in order. The tutorial manager hands
// them to the tutorial it runs, so the template never names anything outside itself.
#pragma once

#include <vector>

#include "core/Engine.h"

class TutorialPoints : public eng::Component {
public:
    /// The pieces to tap, in order (each with its collider).
    std::vector<eng::Ref<eng::Transform>> points;
};
