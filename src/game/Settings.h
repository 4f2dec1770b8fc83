// The player's settings, kept in the preference store beside the progress under keys of their
// own: "muted" (1: sound off) and "reducedMotion" (1: no camera shake or impulses, calmer
// confetti). Missing keys read as 0.
#pragma once

namespace settings {

inline constexpr const char* kMutedKey = "muted";
inline constexpr const char* kReducedMotionKey = "reducedMotion";

bool Muted();
/// Stores the choice and mutes or unmutes the audio system at once.
void SetMuted(bool muted);
bool ReducedMotion();
void SetReducedMotion(bool reduced);
/// Gives the audio system the stored sound choice (at start-up, once the store is open).
void Apply();

}  // namespace settings
