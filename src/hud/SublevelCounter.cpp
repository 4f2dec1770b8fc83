/*
 * Sets which icons of the row are visible and swaps the picture of passed ones; visibility and
 * picture are independent.
 */
#include "hud/SublevelCounter.h"

#include "ui/Image.h"
#include "util/Need.h"

using util::Need;

void SublevelCounter::SetNumSublevels(int numSublevels) {
    for (size_t i = 0; i < sublevelIcons.size(); ++i)
        Need(sublevelIcons[i].get(), "sublevel icon")
            .SetActive(static_cast<int>(i) < numSublevels);
}

void SublevelCounter::UpdateSublevelCounter(int index) {
    // The range-checked at() throws for an index outside the list, negative ones included.
    eng::GameObject& icon =
        Need(sublevelIcons.at(static_cast<size_t>(index)).get(), "sublevel icon");
    Need(icon.GetComponent<eng::ui::Image>(), "sublevel icon Image").sprite = passedSublevelSprite;
}
