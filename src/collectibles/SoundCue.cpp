/*
 * Looks up the object's AudioSource on every Play, so none is cached.
 */
#include "collectibles/SoundCue.h"

#include "audio/AudioSource.h"
#include "util/Need.h"

void SoundCue::Play() {
    util::Need(GetComponent<eng::AudioSource>(), "AudioSource on the cue's object")
        .PlayOneShot(clip, volume);
}
