// Easing functions: map the linear progress of a tween (0..1) to the progress of its value.
#pragma once

#include <string_view>

namespace eng {

enum class Ease : int {
    Default = 0,  ///< the project-wide default (kDefaultEase), resolved when a tween is made
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Count
};

/// The ease of tweens that set none. Out-quad: starts at full speed, so a fade or move answers
/// the tap at once, and settles softly without overshooting the target.
constexpr Ease kDefaultEase = Ease::OutQuad;

namespace ease {

/// Eased progress for linear progress t in [0, 1]: 0 at 0 and 1 at 1 for every ease; back and
/// elastic eases leave 0..1 in between.
float Evaluate(Ease ease, float t);
/// "OutQuad" etc.; nullptr-free: "Default" for Default.
std::string_view Name(Ease ease);
/// Parses a name as Name() writes it; false if unknown.
bool Parse(std::string_view name, Ease& out);

}  // namespace ease
}  // namespace eng
