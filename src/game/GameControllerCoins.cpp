// The game controller's coin feedback during play: the pooled pick-up burst and sound, the coin
// counter and its gold pulse, added points, and the world-to-HUD placement of the tap prompt and
// of the flying "+N" texts.
#include <string>

#include "audio/AudioSource.h"
#include "collectibles/ObjectPool.h"
#include "game/GameController.h"
#include "game/Reward.h"
#include "motion/Animator.h"
#include "motion/Tween.h"
#include "util/Need.h"
#include "render/Camera.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

using util::Need;

void GameController::InstantiateCoinParticles(const eng::Vec3& position) {
    // Pick-ups are frequent: the burst is a pooled copy switched off again, never a new object.
    ObjectPool& pool = Need(ObjectPool::instance(), "ObjectPool");
    eng::GameObject& burst =
        Need(pool.GetObject(Need(coinParticles.get(), "coinParticles")), "pooled coinParticles");
    burst.transform().SetPositionAndRotation(position, eng::Quat(1, 0, 0, 0));
    StartRoutine(DisableCoroutine(&burst, 0.5f));
    eng::AudioSource* source = audioSources.empty() ? nullptr : audioSources.front().get();
    Need(source, "first audio source").PlayOneShot(coinSound, 1.0f);
}

eng::Routine GameController::DisableCoroutine(eng::Ref<eng::GameObject> obj, float delay) {
    co_await eng::Wait(delay);
    // Destroyed meanwhile (the scene went away): nothing left to switch off.
    if (eng::GameObject* o = obj.get()) o->SetActive(false);
}

void GameController::OnCoinCollected(eng::Transform* coin) {
    (void)coin;
    PulseGold();
    currLevelCoins = game::SaturatingAdd(currLevelCoins, 1);
    UpdateScore();
}

void GameController::AddScore(int score) {
    currLevelCoins = game::SaturatingAdd(currLevelCoins, score);
    UpdateScore();
}

void GameController::UpdateScore() {
    // Short decimal numbers fit the string's inline buffer: no allocation per coin.
    Need(coinText.get(), "coinText")
        .SetText(std::to_string(game::SaturatingAdd(coins, currLevelCoins)));
}

void GameController::PulseGold() {
    eng::Transform& holder =
        Need(Need(goldIcon.get(), "goldIcon").transform().GetChild(0), "goldIcon's first child");
    // Halfway into the clip: a coin arriving mid-pulse restarts at the swell, not at rest.
    Need(holder.gameObject().GetComponent<eng::Animator>(), "gold icon animator")
        .Play("GoldPulse", -1, 0.5f);
}

eng::Routine GameController::PulseGoldCoroutine(int value, eng::Ref<eng::GameObject> temp) {
    co_await eng::Wait(0.8f);
    PulseGold();
    AddScore(value);
    Need(temp.get(), "floating point").SetActive(false);
}

eng::Vec2 GameController::WorldToHud(const eng::Vec3& position) const {
    const eng::Camera& camera = Need(eng::Camera::main(), "main camera");
    const eng::Vec3 viewport = camera.WorldToViewportPoint(position);
    const eng::Vec2 size = Need(canvasRectTransform.get(), "canvas RectTransform").size();
    return {viewport.x * size.x - size.x * 0.5f, viewport.y * size.y - size.y * 0.5f};
}

void GameController::PlaceTapGesture(const eng::Vec3& position) {
    const eng::Vec2 hud = WorldToHud(position);
    Need(touchGesture.get(), "touchGesture").transform().SetLocalPosition({hud.x, hud.y, 1.0f});
}

void GameController::InitFloatingPoint(const eng::Vec3& position, int value) {
    eng::ui::Text& prefab = Need(floatingPointPrefab.get(), "floatingPointPrefab");
    eng::Transform& canvasTransform = Need(canvas.get(), "canvas").transform();
    if (!floatingPoints_.prepared()) floatingPoints_.Prepare(prefab.gameObject(), &canvasTransform, 0);
    eng::GameObject& copy = Need(floatingPoints_.Take(&canvasTransform), "floating point");
    eng::Transform& t = copy.transform();
    // A reused copy may still be on its way from its last gem: that flight ends here.
    eng::tween::Kill(t);
    // Placed as a fresh copy would be (at the template's pose, then moved under the canvas
    // where it stood) and drawn over the canvas's other children.
    const eng::Transform& from = prefab.transform();
    t.SetPositionAndRotation(from.localPosition(), from.localRotation());
    t.SetSiblingIndex(canvasTransform.childCount() - 1);
    Need(copy.GetComponent<eng::ui::Text>(), "floating point text")
        .SetText("+" + std::to_string(value));

    t.SetLocalScale({1.0f, 1.0f, 1.0f});
    auto* rect = dynamic_cast<eng::ui::RectTransform*>(&t);
    Need(rect, "floating point RectTransform").SetAnchoredPosition(WorldToHud(position));

    eng::tween::Move(t, Need(goldIcon.get(), "goldIcon").transform().position(), 1.0f);
    StartRoutine(PulseGoldCoroutine(value, &copy));
}
