// Loading clips by path: WAV and OGG files are decoded, recipes (*.json) synthesized. The
// content module's asset database wraps these; they need no engine and no audio device.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "audio/AudioClip.h"
#include "audio/ClipError.h"

namespace eng::audio {

/// Loads by extension (.wav, .ogg, .json). Throws ClipError naming the file and the problem.
std::shared_ptr<AudioClip> LoadClip(const std::string& path);
/// Any PCM WAV SDL reads (8/16/32-bit, float), converted to 16-bit; mono or stereo kept.
std::shared_ptr<AudioClip> LoadWav(const std::string& path);
/// Ogg Vorbis, mono or stereo.
std::shared_ptr<AudioClip> LoadOgg(const std::string& path);
/// The same from a file's bytes; `name` names the clip and heads errors.
std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, const std::string& name);
std::shared_ptr<AudioClip> DecodeOgg(std::string_view bytes, const std::string& name);
/// A sound recipe file (see audio/SoundRecipe.h).
std::shared_ptr<AudioClip> LoadRecipe(const std::string& path);

/// Writes the clip as a 16-bit PCM WAV (to listen to a recipe, or hand it to other tools).
/// Throws ClipError when the file cannot be written.
void SaveWav(const AudioClip& clip, const std::string& path);

}  // namespace eng::audio
