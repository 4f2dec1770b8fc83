// The easing curves (standard quadratic, cubic, sine, back, elastic and bounce forms).
#include "motion/Ease.h"

#include <cmath>

namespace eng::ease {
namespace {

// Turns progress t into an eased value, with a closed formula for each curve and no stored state.
// Evaluate fixes both ends before a formula runs; in between, the back and elastic curves may
// leave the range 0 to 1. Name and Parse convert between the enum and text through one table,
// indexed by the enum's value.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;  // ~10% overshoot
// InOutBack halves the height of each of its two parts, so it uses a larger constant to keep the
// overshoot visible.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas with the same curvature; each branch moves t to the centre of its arc and lifts
// the result. For t = 0.5 the second branch gives 7.5625 * 0.04545² + 0.75, about 0.7656.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

constexpr std::string_view kNames[] = {
    "Default",    "Linear",     "InQuad",       "OutQuad",   "InOutQuad", "InCubic",    "OutCubic",
    "InOutCubic", "InSine",     "OutSine",      "InOutSine", "InBack",    "OutBack",    "InOutBack",
    "InElastic",  "OutElastic", "InOutElastic", "InBounce",  "OutBounce", "InOutBounce"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Ease::Count));

}  // namespace

float Evaluate(Ease ease, float t) {
    // Also hides small errors of the formulas at the ends: InElastic would give about -0.0005 at
    // 0.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Default:
            // kDefaultEase must not be Ease::Default itself, or this call would never end.
            return Evaluate(kDefaultEase, t);
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return 0.5f * (1.0f - std::cos(t * kPi));
        case Ease::InBack:
            return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
        }
        case Ease::InOutBack: {
            float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut);
            u -= 2.0f;
            return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
        }
        case Ease::InElastic:
            return -std::pow(2.0f, 10.0f * t - 10.0f) *
                   std::sin((10.0f * t - 10.75f) * (2.0f * kPi / 3.0f));
        case Ease::OutElastic:
            return std::pow(2.0f, -10.0f * t) *
                       std::sin((10.0f * t - 0.75f) * (2.0f * kPi / 3.0f)) +
                   1.0f;
        case Ease::InOutElastic: {
            constexpr float c = 2.0f * kPi / 4.5f;
            if (t < 0.5f)
                return -0.5f * std::pow(2.0f, 20.0f * t - 10.0f) *
                       std::sin((20.0f * t - 11.125f) * c);
            return 0.5f * std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c) +
                   1.0f;
        }
        case Ease::InBounce:
            // OutBounce played backwards and turned upside down. InOutBounce joins both forms at
            // half size: t = 0.25 gives 0.5 * (1 - OutBounce(0.5)), about 0.117.
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t))
                            : 0.5f * (1.0f + OutBounce(2.0f * t - 1.0f));
        case Ease::Count:
            break;
    }
    // Reached for Count or a value outside the enum, which then behave as Linear.
    return t;
}

std::string_view Name(Ease ease) {
    auto i = static_cast<size_t>(ease);
    return i < static_cast<size_t>(Ease::Count) ? kNames[i] : std::string_view("Default");
}

// The match is exact, including case. On failure `out` keeps its value, so a caller can preset a
// fallback.
bool Parse(std::string_view name, Ease& out) {
    for (size_t i = 0; i < static_cast<size_t>(Ease::Count); ++i)
        if (kNames[i] == name) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

}  // namespace eng::ease
