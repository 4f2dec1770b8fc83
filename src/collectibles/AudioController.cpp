/*
 * Collects the object's audio sources on first enable and plays the blood sound through the first.
 */
#include "collectibles/AudioController.h"

#include <stdexcept>

void AudioController::OnFirstEnable() {
    audioSources.clear();
    for (eng::AudioSource* s : gameObject().GetComponents<eng::AudioSource>())
        audioSources.push_back(s);
}

void AudioController::PlayBloodSound() {
    // A call made before the first enable also ends here, as the list is still empty.
    if (audioSources.empty())
        throw std::out_of_range("AudioController has no audio source on its object");
    audioSources.front()->PlayOneShot(bloodSound, 1.0f);
}
