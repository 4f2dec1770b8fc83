// The player's settings, kept in the preference store beside the progress under keys of their
// own: "muted" (1: sound off), "reducedMotion" (1: no camera shake or impulses, calmer
// confetti, no vibration), "batterySaver" (1: at most 30 frames a second) and "hapticsOff"
// (1: no vibration on launch, stick and death). Missing keys read as 0.
#pragma once

namespace settings {

inline constexpr const char* kMutedKey = "muted";
inline constexpr const char* kReducedMotionKey = "reducedMotion";
inline constexpr const char* kBatterySaverKey = "batterySaver";
inline constexpr const char* kHapticsOffKey = "hapticsOff";
/// The frame rate the battery saver holds the game to.
inline constexpr int kBatterySaverFps = 30;

bool Muted();
/// Stores the choice and mutes or unmutes the audio system at once.
void SetMuted(bool muted);
bool ReducedMotion();
/// Stores the choice; vibrations stop at once while it is on.
void SetReducedMotion(bool reduced);
bool BatterySaver();
/// Stores the choice and caps (or uncaps) the frame rate at once.
void SetBatterySaver(bool on);
bool Haptics();
/// Stores the choice and switches vibration at once.
void SetHaptics(bool on);
/// Hands the stored choices to the engine: sound, frame rate cap, vibration (at start-up, once
/// the store is open).
void Apply();

}  // namespace settings
