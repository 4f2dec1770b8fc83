// Reflection of the audio components and the clip asset kinds.
#include "audio/AudioTypes.h"

#include <cstring>

#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "audio/ClipLoader.h"
#include "audio/SoundRecipe.h"
#include "content/AssetDatabase.h"
#include "content/ContentError.h"
#include "content/Reflect.h"
#include "core/Files.h"

namespace eng::audio {

namespace {

// Clips become ValueAsset<AudioClip>, which is what a `const AudioClip*` field resolves to.
void RegisterClipKind(const char* name, const char* folder, const char* suffix) {
    content::AssetKind kind;
    kind.name = name;
    kind.folder = folder;
    kind.suffix = suffix;
    kind.json = false;  // recipes are parsed by the synthesizer, which names its own errors
    kind.load = [](content::AssetLoad& load) -> std::unique_ptr<content::Asset> {
        std::shared_ptr<AudioClip> clip;
        auto asset = std::make_unique<content::ValueAsset<AudioClip>>();
        auto endsWith = [&](const char* suffix) {
            const size_t n = std::strlen(suffix);
            return load.path.size() >= n && load.path.compare(load.path.size() - n, n, suffix) == 0;
        };
        try {
            if (endsWith(".json")) {
                std::string text = load.db.ReadText(load.path);
                const std::string source = load.read.file();
                // Checked now (a broken recipe fails its load) and counted at the size it
                // renders to, whether that happens now or when it is first heard.
                const size_t bytes = CheckRecipe(text, source);
                load.db.ChargeAudio(static_cast<int64_t>(bytes), load.read, "the sound");
                if (RenderRecipesAtLoad()) {
                    clip = SynthesizeRecipe(text, source);
                } else {
                    asset->value = AudioClip(source, [text = std::move(text), source] {
                        return std::move(*SynthesizeRecipe(text, source));
                    });
                    return asset;
                }
            } else if (endsWith(".wav") || endsWith(".ogg")) {
                // Read through the database: confined to the asset root, capped.
                const std::string bytes = load.db.ReadBytes(load.path, files::kSoundCap);
                clip = endsWith(".wav") ? DecodeWav(bytes, load.read.file())
                                        : DecodeOgg(bytes, load.read.file());
                // Each file is capped; the budget bounds them all together.
                load.db.ChargeAudio(static_cast<int64_t>(clip->samples().size() * sizeof(int16_t)),
                                    load.read, "the sound");
            } else {
                throw ClipError(load.read.file() + ": not a sound file (expected .wav, .ogg or .json)");
            }
        } catch (const ClipError& e) {
            throw content::ContentError(e.what());
        }
        asset->value = std::move(*clip);
        return asset;
    };
    content::RegisterAssetKind(std::move(kind));
}

}  // namespace

void RegisterAudioTypes() {
    content::Reflect<AudioSource>()
        .Field("volume", &AudioSource::volume)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance);
    content::Reflect<AudioListener>();
    RegisterClipKind("AudioClip", "sounds", ".json");
    RegisterClipKind("WavAudioClip", "", ".wav");
    RegisterClipKind("OggAudioClip", "", ".ogg");
}

}  // namespace eng::audio
