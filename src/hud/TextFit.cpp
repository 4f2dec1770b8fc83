#include "hud/TextFit.h"

#include <algorithm>

#include "render/Graphics.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"
#include "util/Need.h"

float TextFit::FittedSize(float authored, float naturalWidth, float room, float minimum) {
    if (naturalWidth <= room || naturalWidth <= 0.0f) return authored;
    // Glyph widths round to pixels, so leave a little to spare.
    return std::max(minimum, authored * room / naturalWidth * 0.97f);
}

void TextFit::OnFirstEnable() {
    text_ = &util::Need(GetComponent<eng::ui::Text>(), "Text on this object");
    authored_ = text_->fontSize;
}

void TextFit::LateUpdate(float) {
    // Fitted for the eye: a run that draws nothing (headless) lays out no text at all.
    if (!eng::render::FramesAreDrawn()) return;
    eng::ui::Text& text = util::Need(text_.get(), "Text on this object");
    eng::ui::RectTransform* rect = text.rectTransform();
    if (!rect) return;
    const float room = rect->lastRect().width;
    if (room <= 0.0f || (text.text == fittedText_ && room == fittedRoom_)) return;
    fittedText_ = text.text;
    fittedRoom_ = room;
    // Measured on one line: a wrapping text would otherwise report the room as its width.
    const bool wrap = text.wordWrap;
    text.wordWrap = false;
    text.fontSize = authored_;
    const float pxPerUnit = glm::length(eng::Vec3(rect->localToWorldMatrix()[0]));
    text.LayoutNow(eng::ui::UiSystem::Get(), pxPerUnit > 0.0f ? pxPerUnit : 1.0f);
    text.fontSize = FittedSize(authored_, text.layout().preferredSize.x, room, minFontSize);
    text.wordWrap = wrap;
    // Laid out again as it will be drawn.
    text.LayoutNow(eng::ui::UiSystem::Get(), pxPerUnit > 0.0f ? pxPerUnit : 1.0f);
}
