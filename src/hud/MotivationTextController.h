// Shows a random praise line with its animation and a sound.
#pragma once

#include <string>
#include <vector>

#include "core/Engine.h"

namespace eng {
class Animator;
class AudioClip;
class AudioSource;
namespace ui {
class Text;
}
}  // namespace eng

class MotivationTextController : public eng::Component {
public:
    /// The line's text; its object also carries an animator with the state "MotivationText".
    eng::Ref<eng::ui::Text> text;
    std::vector<std::string> texts;
    const eng::AudioClip* textAudio = nullptr;
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::AudioSource> audioSource;

    void OnFirstEnable() override;
    /// Shows a random line (never the last of the list), animated, with its sound.
    void Show();
};
