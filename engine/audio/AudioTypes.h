// Makes the audio types loadable from files: AudioSource and AudioListener by their field
// names, and clips as assets (recipes under sounds/, WAV and OGG files anywhere), so a
// component's `const AudioClip*` field can name "sounds/coin.json". Safe to call repeatedly.
#pragma once

namespace eng::audio {

void RegisterAudioTypes();

}  // namespace eng::audio
