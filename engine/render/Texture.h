// Textures by id: RGBA8 images kept on the CPU and uploaded to GL when a context exists, so ids
// are valid in every mode (headless too). Id 0 is a 1x1 plain white texture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eng::render {

using TextureId = uint32_t;
constexpr TextureId kWhiteTexture = 0;

/// Makes a w x h texture from straight-alpha RGBA8 rows, bottom row first (nullptr: transparent
/// black). linearFilter: bilinear sampling, else nearest.
TextureId CreateTexture(int w, int h, const uint8_t* rgba, bool linearFilter);
/// Replaces the w x h block at (x, y) (pixels from the bottom-left); out-of-range blocks are
/// clipped.
void UpdateTexture(TextureId id, int x, int y, int w, int h, const uint8_t* rgba);
/// Frees a texture; later use of the id draws plain white.
void DestroyTexture(TextureId id);
/// Width and height in pixels (0, 0 for an unknown id).
void TextureSize(TextureId id, int& w, int& h);
/// Loads a PNG into a texture; 0 and a logged error on failure.
TextureId LoadTexture(const char* path, bool linearFilter = true);
/// As LoadTexture, but reports failure through `error` instead of the log.
bool TryLoadTexture(const char* path, bool linearFilter, TextureId& out, std::string& error);
/// As TryLoadTexture, from an image file's bytes (within the bounds of render/ImageDecode.h).
/// `name` (the file's name) is what a later fault decoding its pixels names.
bool TryLoadTextureFromMemory(std::string_view bytes, bool linearFilter, TextureId& out,
                              std::string& error, std::string name = {});

}  // namespace eng::render
