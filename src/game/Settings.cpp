/*
 * Reads both choices from the preference store on every call, with no cached copy; only the sound
 * choice is also pushed to another system, the audio.
 */
#include "game/Settings.h"

#include "audio/AudioSystem.h"
#include "platform/PrefsService.h"

namespace settings {

bool Muted() { return eng::prefs::GetInt(kMutedKey, 0) != 0; }

void SetMuted(bool muted) {
    eng::prefs::SetInt(kMutedKey, muted ? 1 : 0);
    eng::audio::SetMuted(muted);
}

bool ReducedMotion() { return eng::prefs::GetInt(kReducedMotionKey, 0) != 0; }

void SetReducedMotion(bool reduced) { eng::prefs::SetInt(kReducedMotionKey, reduced ? 1 : 0); }

void Apply() { eng::audio::SetMuted(Muted()); }

}  // namespace settings
