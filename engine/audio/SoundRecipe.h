// Sound recipes: small JSON files (assets/sounds/*.json) that describe a clip as layers of
// tones and noise with envelopes, sweeps and filters, synthesized at load time. The format is
// documented in docs/audio.md.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "audio/AudioClip.h"
#include "audio/ClipError.h"

namespace eng::audio {

/// Synthesizes the clip a recipe describes. `source` names the recipe in the clip and in
/// errors. Throws ClipError for malformed recipes. Deterministic: the same text gives the
/// same samples.
std::shared_ptr<AudioClip> SynthesizeRecipe(std::string_view jsonText, const std::string& source);
/// Reads and checks a recipe without rendering it (throws ClipError as SynthesizeRecipe would).
/// Returns the bytes of samples rendering it would make.
size_t CheckRecipe(std::string_view jsonText, const std::string& source);
/// Whether clips loaded from recipes are rendered at load (a device that plays them) or on
/// first use (headless, or a backend that only records what was played). Set by the audio
/// system's installation from its backend.
void SetRenderRecipesAtLoad(bool atLoad);
bool RenderRecipesAtLoad();

}  // namespace eng::audio
