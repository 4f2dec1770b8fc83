// Makes the motion types loadable from files: Animator (its controller by asset path) and
// ParticleSystem (bursts as records, shape by EmitterShape name) by their field names; clips
// ("animations/*.clip.json") and controllers ("animations/*.controller.json") as assets; and
// animation events delivered to reflected methods. Safe to call repeatedly.
#pragma once

namespace eng::motion {

/// Registers the components, enums and asset kinds, and installs the animation event hook
/// (process-wide: events then call methods registered with content::Reflect<T>().Method).
void RegisterMotionTypes();

}  // namespace eng::motion
