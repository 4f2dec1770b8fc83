// CPU copies of every texture by id; the GL device uploads those whose version changed.
// Textures loaded from image files keep the file's bytes and are decoded when first uploaded
// or read: a run without a GPU never decodes them, and once uploaded their pixels are let go
// (decoded again should a new device need them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/Texture.h"

namespace eng::render::detail {

struct TextureData {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  ///< bottom row first; empty while `encoded` waits
    std::string encoded;        ///< the image file the pixels come from (empty: made in memory)
    std::string name;           ///< that file's name, for messages (empty: made in memory)
    bool linearFilter = true;
    bool alive = false;
    uint64_t version = 0;
};

class TextureStore {
  public:
    TextureStore();
    TextureId Create(int w, int h, const uint8_t* rgba, bool linear);
    /// A texture of a checked image file (render/ImageDecode.h: InspectImage) of w x h pixels,
    /// decoded when its pixels are first needed.
    TextureId CreateEncoded(std::string bytes, int w, int h, bool linear, std::string name = {});
    void Update(TextureId id, int x, int y, int w, int h, const uint8_t* rgba);
    void Destroy(TextureId id);
    /// The texture with its pixels, or the white one for unknown and destroyed ids.
    const TextureData& Resolve(TextureId id) const;
    TextureId ResolveId(TextureId id) const;
    size_t size() const { return items_.size(); }
    /// Entry i as it is: `rgba` may still be waiting in `encoded` (see Decoded).
    const TextureData& at(size_t i) const { return items_[i]; }
    /// Entry i with its pixels decoded.
    const TextureData& Decoded(size_t i) const;
    /// Lets go of entry i's pixels when its file can give them again (after an upload).
    void ReleasePixels(size_t i) const;
    /// Textures decoded from their files so far.
    int decodes() const { return decodes_; }

  private:
    TextureId Add(TextureData t);
    // Decoding fills in what an entry already stands for, so it happens behind const access.
    mutable std::vector<TextureData> items_;
    mutable int decodes_ = 0;
    std::vector<TextureId> free_;
};

}  // namespace eng::render::detail
