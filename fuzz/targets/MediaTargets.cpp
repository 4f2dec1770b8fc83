// Targets for the media the game decodes: images, WAV and Ogg clips, sound recipes, fonts.
#include <stdexcept>
#include <string>

#include "FuzzWorld.h"
#include "audio/ClipError.h"
#include "audio/ClipLoader.h"
#include "audio/SoundRecipe.h"
#include "render/Texture.h"
#include "ui/FontAtlas.h"

namespace fuzz {

namespace {
// Feeds raw bytes to the image, sound and font decoders and discards what they produce. Rejected
// input ends quietly: the image loader reports it through its return value, the others through an
// exception caught here. Other exception types escape and so count as findings. This helper views
// the bytes without copying, so the result is valid only while the input buffer is.
std::string_view Bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
}  // namespace

int FuzzImage(const uint8_t* data, size_t size) {
    // Called for its effect: the first call sets up the shared engine and silences logging.
    World::Get();
    eng::render::TextureId id = eng::render::kWhiteTexture;
    std::string error;
    // Only a successful load is destroyed, so textures do not pile up across inputs and the
    // initial white texture id is never released here.
    if (eng::render::TryLoadTextureFromMemory(Bytes(data, size), true, id, error))
        eng::render::DestroyTexture(id);
    return 0;
}

int FuzzWav(const uint8_t* data, size_t size) {
    try {
        (void)eng::audio::DecodeWav(Bytes(data, size), "fuzz.wav");
    } catch (const eng::ClipError&) {
    }
    return 0;
}

int FuzzOgg(const uint8_t* data, size_t size) {
    try {
        (void)eng::audio::DecodeOgg(Bytes(data, size), "fuzz.ogg");
    } catch (const eng::ClipError&) {
    }
    return 0;
}

int FuzzSoundRecipe(const uint8_t* data, size_t size) {
    try {
        (void)eng::audio::SynthesizeRecipe(std::string(Bytes(data, size)), "fuzz.json");
    } catch (const eng::ClipError&) {
    }
    return 0;
}

int FuzzFont(const uint8_t* data, size_t size) {
    try {
        // Glyph and metric requests stay inside the try block, because a face can open and still
        // fail when it is used.
        auto font = eng::ui::FontAtlas::FromMemory(std::string(Bytes(data, size)), "fuzz.ttf");
        // What texts ask of a face: glyphs plain and outlined, metrics, kerning.
        for (uint32_t cp : {uint32_t('A'), uint32_t('7'), uint32_t(0x20AC), uint32_t(0)}) {
            font->GetGlyph(cp, 32);
            font->GetGlyph(cp, 48, 3);
        }
        (void)font->Metrics(40);
        (void)font->Kerning('A', 'V', 40);
    } catch (const std::runtime_error&) {
    }
    return 0;
}

}  // namespace fuzz
