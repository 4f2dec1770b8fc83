// PerlinNoise: the noise stage of a virtual camera. Several channels of gradient noise, each
// with its own frequency and per-axis amplitudes, shake the camera's position and rotation.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "vcam/PipelineComponent.h"

namespace eng::vcam {

/// One channel of noise: a frequency and how far it moves each axis at amplitude gain 1.
struct NoiseChannel {
    /// Cycles per second (at frequency gain 1).
    float frequency = 1.0f;
    /// Peak offset along the camera's own right, up and forward axes, world units.
    Vec3 positionAmplitude{0.0f};
    /// Peak rotation about the camera's own X (pitch), Y (yaw) and Z (roll) axes, degrees.
    Vec3 rotationAmplitude{0.0f};
};

class PerlinNoise : public PipelineComponent {
  public:
    /// Scales every channel's amplitude; 0 leaves the camera untouched.
    float amplitudeGain = 1.0f;
    /// Scales every channel's frequency (noise time runs this much faster).
    float frequencyGain = 1.0f;
    /// A gentle hand-held sway by default.
    std::vector<NoiseChannel> channels{
        {0.35f, {0.03f, 0.03f, 0.0f}, {0.6f, 0.6f, 0.3f}},
        {1.7f, {0.01f, 0.01f, 0.0f}, {0.15f, 0.15f, 0.1f}},
    };
    /// Picks the noise pattern; cameras with different seeds shake differently.
    uint32_t seed = 0;

    CameraStage stage() const override { return CameraStage::Noise; }
    void MutateCameraState(VirtualCamera& vcam, CameraState& state, float dt) override;

    /// Seconds of noise time so far (advanced by dt times frequencyGain).
    float noiseTime() const { return noiseTime_; }

  private:
    float noiseTime_ = 0.0f;
};

}  // namespace eng::vcam
