#include "hud/LevelClearedPanel.h"

#include "audio/AudioSource.h"
#include "ui/Image.h"
#include "ui/Text.h"

void LevelClearedPanel::OnFirstEnable() { audioSource = GetComponent<eng::AudioSource>(); }

void LevelClearedPanel::SetCoins(int prev, int won) {
    // Filled again while it is up (a bonus step's sequence after the finish's): the total the
    // count has reached stays, so the count runs once; the last coin lands on the new total.
    const bool refill = gameObject().activeInHierarchy() && prev == prevCoins;
    prevCoins = prev;
    currLevelCoins = won;
    if (!refill) coinText->SetText(std::to_string(prev));
    coinWonText->SetText("<sprite=0> " + std::to_string(won) + "+");
}

void LevelClearedPanel::PlayCoinSpreadSound() { audioSource->PlayOneShot(coinSpreadSound, 1.0f); }

void LevelClearedPanel::PlayCoinCollectSound() { audioSource->PlayOneShot(coinCollectSound, 1.0f); }

void LevelClearedPanel::PickRandomEmoji() {
    if (emojis.empty()) return;
    // The result is used directly as an index, so this relies on Range leaving out its upper
    // bound. The empty check above keeps the range from being empty; the emoji then stays as it
    // was.
    int i = eng::random::Range(0, static_cast<int>(emojis.size()));
    emoji->sprite = emojis[static_cast<size_t>(i)];
}

void LevelClearedPanel::PickMotivationText() {
    if (motivationTexts.empty()) return;
    int i = eng::random::Range(0, static_cast<int>(motivationTexts.size()));
    motivationText->SetText(motivationTexts[static_cast<size_t>(i)]);
}
