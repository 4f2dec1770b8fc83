#include "hud/ScreenCurtain.h"

#include <string>

#include "game/GameController.h"
#include "motion/Ease.h"
#include "motion/Tween.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "util/Need.h"

namespace {

/// The bar's fill ends this long after the cut, so it is still moving in the last frame.
constexpr float kPastTheCut = 0.05f;

}  // namespace

void ScreenCurtain::OnFirstEnable() {
    auto& image = util::Need(GetComponent<eng::ui::Image>(), "Image of the curtain");
    image.raycastTarget = false;
    parts_.clear();
    for (eng::ui::Graphic* g : gameObject().GetComponentsInChildren<eng::ui::Graphic>(true)) {
        g->raycastTarget = false;
        parts_.push_back({g, g->GetAlpha()});
    }
    // The level that opens, as the HUD will name it.
    if (const GameController* gc = GameController::instance())
        ShowLevel(static_cast<int64_t>(gc->currLevelIndex) + 1);
    if (eng::ui::Image* fill = progressFill.get()) fill->SetFillAmount(1.0f);
    SetCurtainAlpha(1.0f);
    eng::Ref<ScreenCurtain> self(this);
    eng::tween::To([self] { return self->alpha(); }, [self](float a) { self->SetCurtainAlpha(a); },
                   0.0f, openTime, *this);
}

void ScreenCurtain::SetCurtainAlpha(float alpha) {
    alpha_ = alpha;
    for (const Part& p : parts_)
        if (eng::ui::Graphic* g = p.graphic.get()) g->SetAlpha(p.alpha * alpha);
}

void ScreenCurtain::ShowLevel(int64_t levelNumber) {
    if (eng::ui::Text* text = levelText.get()) text->SetText("LEVEL " + std::to_string(levelNumber));
}

void ScreenCurtain::Close() {
    eng::tween::Kill(*this);
    // The counter was raised at the finish: the next level's number.
    if (const GameController* gc = GameController::instance())
        ShowLevel(static_cast<int64_t>(gc->currLevelIndex) + 1);
    eng::Ref<ScreenCurtain> self(this);
    eng::tween::To([self] { return self->alpha(); }, [self](float a) { self->SetCurtainAlpha(a); },
                   1.0f, closeTime, *this)
        .SetDelay(closeDelay);
    if (eng::ui::Text* text = levelText.get()) {
        text->transform().SetLocalScale(eng::Vec3(0.8f));
        eng::tween::LocalScale(text->transform(), eng::Vec3(1.0f), closeTime + 0.2f)
            .SetDelay(closeDelay)
            .SetEase(eng::Ease::OutBack);
    }
    if (eng::ui::Image* fill = progressFill.get()) {
        // Full as the scene is replaced (the new scene's curtain opens with it full): the bar
        // tells the wait and moves in every frame of it.
        fill->SetFillAmount(0.0f);
        eng::Ref<eng::ui::Image> f(fill);
        eng::tween::To([f] { return f->GetFillAmount(); }, [f](float a) { f->SetFillAmount(a); },
                       1.0f, std::max(0.01f, cutTime - closeDelay + kPastTheCut), *fill)
            .SetDelay(closeDelay)
            .SetEase(eng::Ease::Linear);
    }
}
