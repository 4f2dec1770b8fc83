/*
 * Drives the curtain Image's alpha: opaque to clear on first enable, and back to opaque after a
 * delay in Close.
 */
#include "hud/ScreenCurtain.h"

#include "motion/Tween.h"
#include "ui/Image.h"
#include "util/Need.h"

void ScreenCurtain::OnFirstEnable() {
    auto& image = util::Need(GetComponent<eng::ui::Image>(), "Image of the curtain");
    image.raycastTarget = false;
    eng::Ref<eng::ui::Image> im(&image);
    image.SetAlpha(1.0f);
    eng::tween::To([im] { return im->GetAlpha(); }, [im](float a) { im->SetAlpha(a); }, 0.0f,
                   openTime, image);
}

void ScreenCurtain::Close() {
    auto& image = util::Need(GetComponent<eng::ui::Image>(), "Image of the curtain");
    eng::Ref<eng::ui::Image> im(&image);
    // An opening fade still running would pull alpha towards 0 against the closing one.
    eng::tween::Kill(image);
    // By default it is opaque 2.3 + 0.55 = 2.85 s after the call.
    eng::tween::To([im] { return im->GetAlpha(); }, [im](float a) { im->SetAlpha(a); }, 1.0f,
                   closeTime, image)
        .SetDelay(closeDelay);
}
