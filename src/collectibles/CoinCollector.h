// CoinCollector: the level-cleared panel's coin spread. Ten coin images burst out around the
// collector, fly one after another to the panel's coin icon, and the panel's counter climbs with
// each of them to the new total. Sits on a child of the panel's object.
//
// Timing, from SpreadCoins: the coins burst out between 0.2 s and 0.4 s, coin i starts its
// flight at 0.7 + 0.05 i s and lands at 1.25 + 0.05 i s; the last lands at 1.7 s. The continue
// button is made non-interactive at 0.2 s; whoever starts the spread gives it back (see
// CoinSpreadStarter). FinishCount lands every coin at once (a player who taps through).
#pragma once

#include <vector>

#include "core/Engine.h"

namespace eng {
class Animator;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace eng
class LevelClearedPanel;

class CoinCollector : public eng::Component {
  public:
    /// Template of one flying coin image.
    eng::Ref<eng::ui::Image> coinPrefab;
    /// The panel's coin icon, where every coin lands.
    eng::Ref<eng::GameObject> targetCoinIcon;
    /// The panel's coin total; holds a plain decimal integer when the spread starts.
    eng::Ref<eng::ui::Text> coinText;
    eng::Ref<eng::ui::Button> continueButton;
    /// Set when first enabled: the animator on coinText's object.
    eng::Ref<eng::Animator> coinTextAnimator;
    /// Set when first enabled: the panel on the parent object (coins and sounds).
    eng::Ref<LevelClearedPanel> levelClearedPanel;

    /// Number of coin images of a spread.
    static constexpr int kCoins = 10;

    void OnFirstEnable() override;
    /// Starts the spread (the routine "Spread").
    void SpreadCoins();
    /// Coin `index` has landed: removes it, pulses the counter and raises it by coinStep (the
    /// last coin writes the exact total).
    void OnTweenComplete(int coinStep, eng::ui::Image* coinImage, int index);
    /// Ends the count at once: the coins still out vanish, the counter shows the new total with
    /// one pulse and one sound, and the spread locks nothing any more. Nothing when no spread
    /// was started or it is over.
    void FinishCount();
    /// A spread was started and its last coin has not landed yet.
    bool counting() const { return started_ && !done_; }

  private:
    eng::Routine Spread();

    bool started_ = false, done_ = false;
    std::vector<eng::Ref<eng::ui::Image>> flying_;
};
