/*
 * Draws a praise line from the list, puts it on the text object and starts that object's animation
 * and sound together; an empty list shows nothing.
 */
#include "hud/MotivationTextController.h"

#include "audio/AudioSource.h"
#include "motion/Animator.h"
#include "ui/Text.h"

void MotivationTextController::OnFirstEnable() {
    animator = text->GetComponent<eng::Animator>();
    audioSource = gameObject().AddComponent<eng::AudioSource>();
}

void MotivationTextController::Show() {
    int i = eng::random::Range(0, static_cast<int>(texts.size()) - 1);
    if (texts.empty()) return;
    text->SetText(texts[static_cast<size_t>(i)]);
    text->gameObject().SetActive(true);
    // Time 0 starts the state from its beginning, even if the previous line is still playing.
    animator->Play("MotivationText", -1, 0.0f);
    audioSource->PlayOneShot(textAudio, 0.7f);
}
