// The free functions over the current engine: making, destroying and copying objects,
// eng::time (frame time, game time, pausing, frame rates) and eng::random (the game's seeded
// stream).
#include "core/Engine.h"

#include <random>
#include <string>

#include "core/EngineInternal.h"

namespace eng {

using detail::kEffectsSeed;

GameObject& CreateGameObject(std::string name, Transform* parent) {
    return Engine::Current().CreateObject(std::move(name), parent, nullptr);
}
void Destroy(GameObject& obj, float delay) {
    Engine::Current().Destroy(obj, delay);
}
void Destroy(Component& c) {
    Engine::Current().Destroy(c);
}
void DestroyImmediate(GameObject& obj) {
    Engine::Current().DestroyImmediate(obj);
}
GameObject& Instantiate(const GameObject& original, Transform* parent) {
    return Engine::Current().Instantiate(original, parent);
}
// The copy is placed after Instantiate returns, so outside a batch its OnCreate has already run by
// then and cannot rely on this position.
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
    GameObject& go = Engine::Current().Instantiate(original, parent);
    go.transform().SetPositionAndRotation(position, rotation);
    return go;
}

namespace time {
// Gives the fixed step's length while one is running, so the same movement code works in both
// kinds of update.
float Delta() {
    TimeState& t = Engine::Current().time();
    return t.inFixedStep ? t.fixedDelta : t.delta;
}
float UnscaledDelta() {
    return Engine::Current().time().unscaledDelta;
}
void SetPaused(bool paused) {
    Engine::Current().SetPaused(paused);
}
bool Paused() {
    return Engine::Current().paused();
}
float FixedDelta() {
    return Engine::Current().time().fixedDelta;
}
double Time() {
    return Engine::Current().time().time;
}
int64_t FrameCount() {
    return Engine::Current().time().frameCount;
}
void SetTargetFrameRate(int fps) {
    Engine::Current().time().targetFrameRate = fps;
}
int TargetFrameRate() {
    return Engine::Current().time().targetFrameRate;
}
void SetFrameRateCap(int fps) {
    // Zero and negative values are all stored as -1.
    Engine::Current().time().frameRateCap = fps > 0 ? fps : -1;
}
int FrameRateCap() {
    return Engine::Current().time().frameRateCap;
}
}  // namespace time

namespace random {
// Seeds both streams from one number, so a single seed repeats the game's and the effects' draws
// alike.
void Seed(uint32_t seed) {
    Engine& e = Engine::Current();
    e.rng().seed(seed);
    e.effectsRng().seed(seed ^ kEffectsSeed);
}
// Both ends are possible: the smallest draw gives 0 and the largest gives 1.
float Value() {
    std::mt19937& g = Engine::Current().rng();
    return static_cast<float>(static_cast<double>(g() - g.min()) /
                              static_cast<double>(g.max() - g.min()));
}
float Range(float min, float max) {
    return min + (max - min) * Value();
}
// The upper end is excluded, and an empty or reversed range gives min. Range(1, 4) has a span of
// 3, so a draw of 8 gives 1 + 2 = 3.
int Range(int min, int max) {
    if (max <= min) return min;
    std::mt19937& g = Engine::Current().rng();
    // Widened to 64 bits because the distance between two ints may not fit in an int, as from
    // -2000000000 to 2000000000.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(g() % span));
}
// Draws points in the square until one lies in the circle: (0.9, 0.9) has squared length 1.62 and
// is drawn again. The number of draws taken from the game's stream therefore varies.
Vec2 InsideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
}  // namespace random

}  // namespace eng
