// The level-failed panel's component: a score text and two setters kept for the scene.
#pragma once

#include "core/Engine.h"

namespace eng::ui {
class Text;
}

class LevelFailedPanel : public eng::Component {
public:
    eng::Ref<eng::ui::Text> score;

    /// Kept for scene events; the panel shows only its authored content.
    void SetScore(int value) { (void)value; }
    void SetLevel(int level) { (void)level; }
};
