// The level-cleared panel: shows the previous coin total and this level's reward, a random
// emoji and a random motivation line, and plays the coin animation's two sounds.
#pragma once

#include <string>
#include <vector>

#include "core/Engine.h"

namespace eng {
class AudioClip;
class AudioSource;
namespace ui {
class Image;
struct Sprite;
class Text;
}  // namespace ui
}  // namespace eng

class LevelClearedPanel : public eng::Component {
public:
    const eng::AudioClip* coinSpreadSound = nullptr;
    const eng::AudioClip* coinCollectSound = nullptr;
    /// Coin total before this level.
    eng::Ref<eng::ui::Text> coinText;
    /// Coins won in this level ("<sprite=0> 15+").
    eng::Ref<eng::ui::Text> coinWonText;
    eng::Ref<eng::ui::Image> emoji;
    eng::Ref<eng::ui::Text> motivationText;
    /// Fetched from this object when first enabled.
    eng::Ref<eng::AudioSource> audioSource;
    int prevCoins = 0;
    int currLevelCoins = 0;
    int jackpotCoins = 0;
    std::vector<const eng::ui::Sprite*> emojis;
    std::vector<std::string> motivationTexts;

    void OnFirstEnable() override;

    /// Fills the texts; called by the game controller before the panel is shown.
    void SetCoins(int prevCoins, int currLevelCoins);
    void PlayCoinSpreadSound();
    void PlayCoinCollectSound();
    void PickRandomEmoji();
    void PickMotivationText();
};
