/*
 * Keeps no copy of a setting: each getter reads the preference store, and each setter writes there
 * before it updates the engine.
 */
#include "game/Settings.h"

#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "platform/Haptics.h"
#include "platform/PrefsService.h"

namespace settings {
namespace {

// Rereads both keys, so a setter must store its value before calling this. Turning reduced motion
// off while hapticsOff is 1 still leaves vibration disabled.
void ApplyHaptics() { eng::haptics::SetEnabled(Haptics() && !ReducedMotion()); }

}  // namespace

bool Muted() { return eng::prefs::GetInt(kMutedKey, 0) != 0; }

void SetMuted(bool muted) {
    eng::prefs::SetInt(kMutedKey, muted ? 1 : 0);
    eng::audio::SetMuted(muted);
}

bool ReducedMotion() { return eng::prefs::GetInt(kReducedMotionKey, 0) != 0; }

void SetReducedMotion(bool reduced) {
    eng::prefs::SetInt(kReducedMotionKey, reduced ? 1 : 0);
    ApplyHaptics();
}

bool BatterySaver() { return eng::prefs::GetInt(kBatterySaverKey, 0) != 0; }

void SetBatterySaver(bool on) {
    eng::prefs::SetInt(kBatterySaverKey, on ? 1 : 0);
    eng::time::SetFrameRateCap(on ? kBatterySaverFps : -1);
}

// Stored inverted, so that a missing key, read as 0, means vibration is on.
bool Haptics() { return eng::prefs::GetInt(kHapticsOffKey, 0) == 0; }

void SetHaptics(bool on) {
    eng::prefs::SetInt(kHapticsOffKey, on ? 0 : 1);
    ApplyHaptics();
}

void Apply() {
    eng::audio::SetMuted(Muted());
    eng::time::SetFrameRateCap(BatterySaver() ? kBatterySaverFps : -1);
    ApplyHaptics();
}

}  // namespace settings
