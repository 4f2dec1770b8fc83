// The noise stage: sums the channels' noise per axis and adds it as a correction, so that the
// raw pose (and with it the damping of the other stages) is not disturbed.
#include "vcam/PerlinNoise.h"

#include "vcam/Perlin.h"

namespace eng::vcam {

void PerlinNoise::MutateCameraState(VirtualCamera& vcam, CameraState& state, float dt) {
    (void)vcam;
    if (dt > 0.0f) noiseTime_ += dt * frequencyGain;
    if (amplitudeGain == 0.0f) return;

    Vec3 pos(0.0f), rot(0.0f);
    for (size_t c = 0; c < channels.size(); ++c) {
        const NoiseChannel& ch = channels[c];
        float x = noiseTime_ * ch.frequency;
        for (int axis = 0; axis < 3; ++axis) {
            // Each axis and channel reads its own stretch of noise, far from the others, so the
            // axes do not move in step.
            float lane = static_cast<float>(c * 6 + axis) * 101.37f + 0.5f;
            if (ch.positionAmplitude[axis] != 0.0f)
                pos[axis] += ch.positionAmplitude[axis] * Perlin(x + lane, seed);
            if (ch.rotationAmplitude[axis] != 0.0f)
                rot[axis] += ch.rotationAmplitude[axis] * Perlin(x + lane + 53.11f, seed);
        }
    }
    pos *= amplitudeGain;
    rot *= amplitudeGain;
    state.positionCorrection += state.finalOrientation() * pos;
    state.orientationCorrection = state.orientationCorrection * math::Euler(rot);
}

}  // namespace eng::vcam
