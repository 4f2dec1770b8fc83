// Blend weights by style.
#include "vcam/BlendCurve.h"

namespace eng::vcam {

// Tests Cut before clamping, so it weighs 1 even at t = 0; EaseInOut gives 0.156 at 0.25.
float EvaluateBlend(BlendStyle style, float t) {
    if (style == BlendStyle::Cut) return 1.0f;
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (style == BlendStyle::Linear) return t;
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace eng::vcam
