// Small shared touches of the bonus finale: a one-shot sound through the game controller's first
// audio source, a spark burst, and a quick swell of a piece.
#pragma once

#include "core/Engine.h"

namespace eng {
class AudioClip;
}

namespace bonus {

/// Plays `clip` (nothing for null) on the game controller's first audio source. The finale's
/// sounds come while the finish's fanfare still plays: they are scaled down to leave it room.
void PlaySound(const eng::AudioClip* clip, float volumeScale);
/// The effect controller's spark burst at a world point.
void Sparks(const eng::Vec3& position);
/// Swells the transform to `factor` times its scale and back, in `seconds`.
void Pulse(eng::Transform& t, float factor = 1.25f, float seconds = 0.24f);

}  // namespace bonus
