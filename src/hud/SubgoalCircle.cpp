#include "hud/SubgoalCircle.h"

#include "motion/Tween.h"
#include "ui/Image.h"
#include "ui/Shadow.h"
#include "util/Need.h"

using util::Need;

void SubgoalCircle::SetActive() {
    Need(tickImage.get(), "tickImage").gameObject().SetActive(false);
    Need(activeImage.get(), "activeImage").gameObject().SetActive(true);
}

void SubgoalCircle::SetCompleted(bool animate) {
    Need(activeImage.get(), "activeImage").gameObject().SetActive(false);
    eng::ui::Image& tick = Need(tickImage.get(), "tickImage");
    eng::ui::Shadow& shadow = Need(GetComponent<eng::ui::Shadow>(), "the circle's Shadow");
    shadow.effectColor = completedShadowColor;
    if (animate) {
        eng::Transform& t = tick.transform();
        t.SetLocalScale(eng::Vec3(6.0f));
        // The tick stays hidden until the tween's first update, so it appears already shrinking.
        eng::tween::Scale(t, 0.5f, 0.7f)
            .SetEase(eng::Ease::OutBack)
            .OnStart([this] { OnStartTween(); })
            .OnComplete([this] { OnCompleteTween(); });
    } else {
        tick.gameObject().SetActive(true);
    }
    Need(GetComponent<eng::ui::Image>(), "the circle's Image").color = defaultColor;
}

void SubgoalCircle::OnStartTween() {
    Need(activeImage.get(), "activeImage").gameObject().SetActive(false);
    Need(tickImage.get(), "tickImage").gameObject().SetActive(true);
}

// The tick has settled at half its size; the mark needs nothing more.
void SubgoalCircle::OnCompleteTween() {}
