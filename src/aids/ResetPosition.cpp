/*
 * Checks the straight-line world distance every frame; at exactly 5 units the default already
 * resets.
 */
#include "aids/ResetPosition.h"

#include "core/Transform.h"

void ResetPosition::OnFirstEnable() {
    startPosition = transform().position();
}

void ResetPosition::Update(float) {
    if (glm::distance(startPosition, transform().position()) >= distanceToReset)
        transform().SetPosition(startPosition);
}
