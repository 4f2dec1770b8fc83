// Texture ids and their CPU pixels; the free texture functions.
#include "render/detail/TextureStore.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "core/Files.h"
#include "core/Log.h"
#include "render/ImageDecode.h"
#include "render/Renderer.h"

namespace eng::render::detail {

// Keeps textures in slots indexed by id, each holding raw pixels, encoded image bytes or both, and
// backs the free texture functions, which reach the store through the renderer. Loading checks an
// image and stores its bytes undecoded; resolving an id decodes them when the pixels are missing,
// and those pixels can be dropped and made again. Creating and destroying recycle slots through a
// free list, and a per-slot version rises whenever the contents are replaced. The constructor must
// fill slot 0 with the white pixel, since unknown and destroyed ids resolve to it.
TextureStore::TextureStore() {
    TextureData white;
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    white.linearFilter = false;
    white.alive = true;
    white.version = 1;
    items_.push_back(std::move(white));
}

// Sizes below 1 are raised to 1, so 0 x 5 becomes 1 x 5; a non-null rgba must hold the raised
// width * height * 4 bytes.
TextureId TextureStore::Create(int w, int h, const uint8_t* rgba, bool linear) {
    w = std::max(1, w);
    h = std::max(1, h);
    TextureData t;
    t.width = w;
    t.height = h;
    t.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    if (rgba) std::memcpy(t.rgba.data(), rgba, t.rgba.size());
    t.linearFilter = linear;
    return Add(std::move(t));
}

// Leaves rgba empty, which is what makes Decoded unpack the bytes at first use.
TextureId TextureStore::CreateEncoded(std::string bytes, int w, int h, bool linear,
                                      std::string name) {
    TextureData t;
    t.name = std::move(name);
    t.width = std::max(1, w);
    t.height = std::max(1, h);
    t.encoded = std::move(bytes);
    t.linearFilter = linear;
    return Add(std::move(t));
}

TextureId TextureStore::Add(TextureData t) {
    t.alive = true;
    t.version = 1;
    if (!free_.empty()) {
        TextureId id = free_.back();
        free_.pop_back();
        // The count carries on across reuse: a slot at version 1 goes to 2 when destroyed and 3
        // when refilled, so a copy tagged with an old version cannot pass for the new texture.
        t.version = items_[id].version + 1;
        items_[id] = std::move(t);
        return id;
    }
    items_.push_back(std::move(t));
    return static_cast<TextureId>(items_.size() - 1);
}

const TextureData& TextureStore::Decoded(size_t i) const {
    TextureData& t = items_[i];
    // With no encoded bytes the pixels are the only copy; with pixels present the decoding is
    // already done.
    if (t.encoded.empty() || !t.rgba.empty()) return t;
    DecodedImage image;
    std::string error;
    if (DecodeImage(t.encoded, /*bottomFirst=*/true, image, error) && image.width == t.width &&
        image.height == t.height) {
        t.rgba = std::move(image.rgba);
    } else {
        // The header was sound at load but the picture data is not: drawn transparent.
        log::Error(fmt::format("texture {}{}: {}", i, t.name.empty() ? "" : " (" + t.name + ")",
                               error.empty() ? "its size changed" : error));
        // Filling the pixels also stops the decode and its error from repeating on each use, until
        // ReleasePixels empties them.
        t.rgba.assign(static_cast<size_t>(t.width) * t.height * 4, 0);
    }
    ++decodes_;
    return t;
}

void TextureStore::ReleasePixels(size_t i) const {
    TextureData& t = items_[i];
    // Pixels without encoded bytes could not be made again, so they stay.
    if (t.encoded.empty()) return;
    t.rgba.clear();
    t.rgba.shrink_to_fit();
}

void TextureStore::Update(TextureId id, int x, int y, int w, int h, const uint8_t* rgba) {
    if (id == 0 || id >= items_.size() || !items_[id].alive || !rgba) return;
    TextureData& t = items_[id];
    // Must come before the encoded bytes go: the block may cover only part of the picture, and the
    // rest has to be there.
    Decoded(id);
    t.encoded.clear();  // no longer the file's picture: the pixels are all there is
    t.encoded.shrink_to_fit();
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(t.width, x + w), y1 = std::min(t.height, y + h);
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0; row < y1; ++row) {
        // Source rows keep the unclipped stride w. For a 5 x 3 block at (-2, -1) on a 4 x 4
        // texture, row 0 starts at byte (1 * 5 + 2) * 4 = 28 and copies 3 pixels.
        const uint8_t* src = rgba + (static_cast<size_t>(row - y) * w + (x0 - x)) * 4;
        uint8_t* dst = t.rgba.data() + (static_cast<size_t>(row) * t.width + x0) * 4;
        std::memcpy(dst, src, static_cast<size_t>(x1 - x0) * 4);
    }
    ++t.version;
}

void TextureStore::Destroy(TextureId id) {
    // The alive test also keeps a second destroy from putting the id on the free list twice, which
    // would hand one slot to two textures.
    if (id == 0 || id >= items_.size() || !items_[id].alive) return;
    items_[id].alive = false;
    items_[id].rgba.clear();
    items_[id].rgba.shrink_to_fit();
    items_[id].encoded.clear();
    items_[id].encoded.shrink_to_fit();
    ++items_[id].version;
    free_.push_back(id);
}

TextureId TextureStore::ResolveId(TextureId id) const {
    return (id < items_.size() && items_[id].alive) ? id : kWhiteTexture;
}

const TextureData& TextureStore::Resolve(TextureId id) const {
    return Decoded(ResolveId(id));
}

}  // namespace eng::render::detail

namespace eng::render {

TextureId CreateTexture(int w, int h, const uint8_t* rgba, bool linearFilter) {
    return Renderer::Get().textures().Create(w, h, rgba, linearFilter);
}

void UpdateTexture(TextureId id, int x, int y, int w, int h, const uint8_t* rgba) {
    Renderer::Get().textures().Update(id, x, y, w, h, rgba);
}

void DestroyTexture(TextureId id) {
    Renderer::Get().textures().Destroy(id);
}

void TextureSize(TextureId id, int& w, int& h) {
    auto& store = Renderer::Get().textures();
    // Reads the stored size directly, so asking for it never triggers a decode.
    if (id >= store.size() || !store.at(id).alive) {
        w = h = 0;
        return;
    }
    w = store.at(id).width;
    h = store.at(id).height;
}

bool TryLoadTextureFromMemory(std::string_view bytes, bool linearFilter, TextureId& out,
                              std::string& error, std::string name) {
    int w = 0, h = 0;
    // On failure out is left as it was, which LoadTexture relies on to return white.
    if (!CheckImageAtLoad(bytes, w, h, error)) return false;
    out = Renderer::Get().textures().CreateEncoded(std::string(bytes), w, h, linearFilter,
                                                   std::move(name));
    return true;
}

bool TryLoadTexture(const char* path, bool linearFilter, TextureId& out, std::string& error) {
    std::string bytes;
    if (files::ReadFile(path, files::kImageCap, bytes, &error) != files::ReadStatus::Ok) {
        error = fmt::format("cannot load texture: {}", error);
        return false;
    }
    if (!TryLoadTextureFromMemory(bytes, linearFilter, out, error, path)) {
        error = fmt::format("cannot load texture '{}': {}", path, error);
        return false;
    }
    return true;
}

TextureId LoadTexture(const char* path, bool linearFilter) {
    TextureId id = kWhiteTexture;
    std::string error;
    if (!TryLoadTexture(path, linearFilter, id, error)) log::Error(error);
    return id;
}

}  // namespace eng::render
