// Shapes of a blend between two virtual cameras.
#pragma once

namespace eng::vcam {

enum class BlendStyle {
    Cut,        ///< switch at once
    EaseInOut,  ///< slow start and end (smoothstep)
    Linear,
};

/// Blend weight of the incoming camera at fraction t of the blend (clamped to 0..1);
/// 0 at the start and exactly 1 at the end for every style. Cut is 1 from the start.
float EvaluateBlend(BlendStyle style, float t);

}  // namespace eng::vcam
