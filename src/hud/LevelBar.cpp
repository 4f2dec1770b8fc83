/*
 * Shows level numbers, a fill and sub-goal marks. The operations that move the fill store it in
 * currFillAmount and then call UpdateFillAmount, the one place that writes to the image. Marks are
 * reached through Mark, which checks the index, and missing references go through Need.
 */
#include "hud/LevelBar.h"

#include <cstdint>
#include <string>

#include "hud/SubgoalCircle.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "util/Need.h"

using util::Need;

// A negative index turns into a huge size_t, so at() rejects it just like one past the end.
SubgoalCircle& LevelBar::Mark(int index) const {
    // at(): a mark the scene does not have stops the operation (logged) instead of crashing.
    return Need(subgoalCircles.at(static_cast<size_t>(index)).get(), "sub-goal circle");
}

void LevelBar::SetProgress(float progress) {
    currFillAmount = progress;
    UpdateFillAmount();
}

void LevelBar::UpdateFillAmount() {
    Need(levelBarForeground.get(), "levelBarForeground").fillAmount = currFillAmount;
}

// Index 0 shows 1 and 2; index 2147483647 shows 2147483648 and 2147483649.
void LevelBar::SetLevel(int index) {
    // In 64 bits: at the counter's 32-bit limit the numbers still count on, never wrap.
    const int64_t shown = static_cast<int64_t>(index) + 1;
    Need(currentLevelText.get(), "currentLevelText").SetText(std::to_string(shown));
    Need(nextLevelText.get(), "nextLevelText").SetText(std::to_string(shown + 1));
}

// Each case needs the mark after the passed ones: two passed sub-goals use marks 0, 1 and 2. The
// fills here are 0, 0.5 and 1, unlike the thirds that SetSubgoalComplete uses.
void LevelBar::SetSubgoals(int subgoals) {
    switch (subgoals) {
        case 0:
            Mark(0).SetActive();
            currFillAmount = 0.0f;
            break;
        case 1:
            Mark(0).SetCompleted(false);
            Mark(1).SetActive();
            currFillAmount = 0.5f;
            break;
        case 2:
            Mark(0).SetCompleted(false);
            Mark(1).SetCompleted(false);
            Mark(2).SetActive();
            currFillAmount = 1.0f;
            break;
        default:
            break;
    }
    UpdateFillAmount();
}

void LevelBar::SetSubgoalComplete(int index) {
    Mark(index).SetCompleted(true);
    // A mark from index 3 on is completed too, but leaves the fill as it is.
    if (index == 0)
        currFillAmount = 0.33f;
    else if (index == 1)
        currFillAmount = 0.66f;
    else if (index == 2)
        currFillAmount = 1.0f;
    else
        return;
    UpdateFillAmount();
}

void LevelBar::SetSubgoalActive(int index) { Mark(index).SetActive(); }
