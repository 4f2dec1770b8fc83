#include "input/TapCountText.h"

#include <string>

#include "input/TapController.h"
#include "ui/Text.h"
#include "util/Need.h"

void TapCountText::Update(float) {
    const TapController& tap = util::Need(tapController.get(), "tapController");
    // SetText with an unchanged text does nothing, so this costs a compare per frame.
    util::Need(text.get(), "text").SetText(std::to_string(tap.count));
}
