/*
 * Animates a cleared level's coins into the panel's total. SpreadCoins starts a routine that,
 * after a short wait, creates the images and gives each two tweens; each landing calls
 * OnTweenComplete, which raises the counter. FinishCount cuts this short and writes the same
 * total. Both paths meet in done_, which the last landing or FinishCount sets and which keeps a
 * waiting routine from starting its coins.
 */
#include "collectibles/CoinCollector.h"

#include <string>

#include "game/Reward.h"
#include "hud/LevelClearedPanel.h"
#include "motion/Animator.h"
#include "motion/Tween.h"
#include "util/Need.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiTweens.h"

using util::Need;

void CoinCollector::OnFirstEnable() {
    eng::Transform* parent = transform().parent();
    levelClearedPanel = parent ? parent->gameObject().GetComponent<LevelClearedPanel>() : nullptr;
    coinTextAnimator = Need(coinText.get(), "coinText").gameObject().GetComponent<eng::Animator>();
}

void CoinCollector::SpreadCoins() {
    started_ = true;
    done_ = false;
    StartRoutine(Spread());
}

eng::Routine CoinCollector::Spread() {
    co_await eng::Wait(0.2f);
    if (done_) co_return;  // counted to the end before the coins came out
    LevelClearedPanel& panel = Need(levelClearedPanel.get(), "levelClearedPanel");
    panel.PlayCoinSpreadSound();
    const eng::Vec3 target =
        Need(Need(targetCoinIcon.get(), "targetCoinIcon").GetComponent<eng::ui::RectTransform>(),
             "targetCoinIcon's RectTransform")
            .position();
    // Integer division drops the remainder: 37 coins give a step of 3, so nine landings add 27 and
    // the last writes prevCoins + 37. Below 10 coins the step is 0 and the number changes only at
    // the end.
    const int coinStep = panel.currLevelCoins / kCoins;
    const eng::GameObject& prefab = Need(coinPrefab.get(), "coinPrefab").gameObject();

    for (int i = 0; i < kCoins; ++i) {
        eng::GameObject& copy = eng::Instantiate(prefab, &transform());
        auto& rect = Need(dynamic_cast<eng::ui::RectTransform*>(&copy.transform()),
                          "coin image RectTransform");
        eng::ui::Image* image = copy.GetComponent<eng::ui::Image>();
        rect.SetSizeWithCurrentAnchors({64.0f, 64.0f});
        eng::tween::AnchorPos(rect, eng::random::InsideUnitCircle() * 200.0f, 0.2f);
        eng::Ref<eng::ui::Image> imageRef(image);
        flying_.push_back(imageRef);
        // The delay outlasts the 0.2 s burst, so the two tweens do not pull at the rect together.
        // Its growth with i makes coin 9 land last, which OnTweenComplete relies on for the exact
        // total.
        eng::tween::Move(rect, target, 0.55f)
            .SetDelay(0.5f + 0.05f * static_cast<float>(i))
            .OnComplete(
                [this, coinStep, imageRef, i] { OnTweenComplete(coinStep, imageRef.get(), i); });
    }
    Need(continueButton.get(), "continueButton").SetInteractable(false);
}

void CoinCollector::OnTweenComplete(int coinStep, eng::ui::Image* coinImage, int index) {
    if (coinImage) eng::Destroy(coinImage->gameObject());
    LevelClearedPanel& panel = Need(levelClearedPanel.get(), "levelClearedPanel");
    panel.PlayCoinCollectSound();
    Need(coinTextAnimator.get(), "coinText animator").Play("GoldPulse", -1, 0.5f);
    eng::ui::Text& text = Need(coinText.get(), "coinText");
    if (index == kCoins - 1) {
        text.SetText(std::to_string(game::SaturatingAdd(panel.prevCoins, panel.currLevelCoins)));
        done_ = true;
        flying_.clear();
    } else {
        text.SetText(std::to_string(game::SaturatingAdd(std::stoi(text.text), coinStep)));
    }
}

void CoinCollector::FinishCount() {
    if (!counting()) return;
    done_ = true;
    for (const eng::Ref<eng::ui::Image>& coin : flying_)
        if (eng::ui::Image* image = coin.get()) {
            // Stopped before the object goes: a landing still to come would add coinStep on top of
            // the final total written below.
            eng::tween::Kill(image->transform());
            eng::Destroy(image->gameObject());
        }
    flying_.clear();
    LevelClearedPanel& panel = Need(levelClearedPanel.get(), "levelClearedPanel");
    Need(coinText.get(), "coinText")
        .SetText(std::to_string(game::SaturatingAdd(panel.prevCoins, panel.currLevelCoins)));
    // One landing for all of them: ten sounds at once would only be loud.
    panel.PlayCoinCollectSound();
    Need(coinTextAnimator.get(), "coinText animator").Play("GoldPulse", -1, 0.5f);
    // Spread may have locked the button already; if it is still waiting, done_ makes it return
    // before it can.
    Need(continueButton.get(), "continueButton").SetInteractable(true);
}
