// CPU copies of every texture by id; the GL device uploads those whose version changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/Texture.h"

namespace eng::render::detail {

struct TextureData {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  ///< bottom row first
    bool linearFilter = true;
    bool alive = false;
    uint64_t version = 0;
};

class TextureStore {
  public:
    TextureStore();
    TextureId Create(int w, int h, const uint8_t* rgba, bool linear);
    void Update(TextureId id, int x, int y, int w, int h, const uint8_t* rgba);
    void Destroy(TextureId id);
    /// The texture, or the white one for unknown and destroyed ids.
    const TextureData& Resolve(TextureId id) const;
    TextureId ResolveId(TextureId id) const;
    size_t size() const { return items_.size(); }
    const TextureData& at(size_t i) const { return items_[i]; }

  private:
    std::vector<TextureData> items_;
    std::vector<TextureId> free_;
};

}  // namespace eng::render::detail
