// Haptics: short vibrations that go with the game's big moments, where the device has a motor
// (a phone's browser through navigator.vibrate; elsewhere nothing moves). Every request is also
// counted, so tests can see what would have been felt. Off while disabled (the player's
// setting); the browser page also keeps still when the system asks for reduced motion.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/Engine.h"

namespace eng {

class Haptics : public Subsystem {
  public:
    // Room for any pattern the game plays: a vibration in play allocates nothing.
    Haptics() { lastPattern.reserve(8); }
    bool enabled = true;
    /// Vibrations asked for while enabled, and the last one's pattern.
    int64_t count = 0;
    std::vector<int> lastPattern;
};

namespace haptics {

/// The current engine's haptics (added on first use).
Haptics& Get();
/// Vibrates in a pattern of milliseconds: on, off, on, ... (one value: a single pulse).
void Vibrate(std::initializer_list<int> pattern);
void SetEnabled(bool enabled);
bool Enabled();

}  // namespace haptics
}  // namespace eng
