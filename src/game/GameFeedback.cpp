#include "game/GameFeedback.h"

#include "audio/AudioSource.h"
#include "collectibles/AudioController.h"
#include "game/GameController.h"
#include "hud/MotivationTextController.h"
#include "platform/Haptics.h"

GameFeedback* GameFeedback::Find() {
    auto found = eng::FindObjectsOfType<GameController>();
    return found.empty() ? nullptr : found.front()->GetComponent<GameFeedback>();
}

void GameFeedback::OnFirstEnable() {
    // A source of its own: the game controller's first source belongs to the coin sound.
    source_ = gameObject().AddComponent<eng::AudioSource>();
    eng::haptics::Get();  // made with the level, not at its first hop
}

void GameFeedback::Play(const eng::AudioClip* clip) {
    if (clip && source_) source_->PlayOneShot(clip, 1.0f);
}

// Felt as well as heard, where the device vibrates: a tick for the launch, a firmer tap when a
// magnet catches in play (not the hold the level starts with), a double knock for a death.
void GameFeedback::Launched() {
    fellThisFlight_ = false;
    Play(launchSound);
    eng::haptics::Vibrate({12});
}

void GameFeedback::Stuck() {
    fellThisFlight_ = false;
    Play(stickSound);
    const GameController* gc = GetComponent<GameController>();
    if (gc && gc->gameState == GAME_STATE::LEVEL_PLAYING) eng::haptics::Vibrate({25});
}

void GameFeedback::Fell() {
    const GameController* gc = GetComponent<GameController>();
    // Before the first tap nothing has fallen (a level may open with the ragdoll low in view),
    // and after the finish the ragdoll is safe, wherever it goes.
    if (fellThisFlight_ || died_ || !gc || gc->gameState != GAME_STATE::LEVEL_PLAYING) return;
    fellThisFlight_ = true;
    Play(fallSound);
}
void GameFeedback::ConfettiFired() { Play(confettiSound); }
void GameFeedback::FailedPanelShown() { Play(failedSound); }

void GameFeedback::Bumped() {
    const double now = eng::time::Time();
    // lastBump_ moves only when a bump gets through, so steady contact still knocks: bumps at 0,
    // 0.1, 0.2 and 0.3 s sound at 0 and 0.3.
    if (now - lastBump_ < bumpInterval) return;
    lastBump_ = now;
    Play(bumpSound);
}

void GameFeedback::Finished() {
    Play(finishSound);
    if (auto* line = GetComponent<MotivationTextController>()) line->Show();
}

void GameFeedback::Died() {
    if (died_) return;
    died_ = true;
    if (auto* blood = GetComponent<AudioController>()) blood->PlayBloodSound();
    eng::haptics::Vibrate({60, 50, 90});
}
