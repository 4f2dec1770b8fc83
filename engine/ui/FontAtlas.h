// FontAtlas: glyphs of one font face rasterised by FreeType on first use into one RGBA atlas
// image (white, coverage in alpha), at the pixel size a text is drawn at, with or without an
// outline. The atlas grows when full; when it cannot grow it is cleared and its generation
// bumped, so that texts lay themselves out again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"

namespace eng::ui {

/// A rasterised glyph. Pixel units of its size; y up from the baseline.
struct Glyph {
    Vec2 offset{0.0f};  ///< lower-left corner of the bitmap from the pen position on the baseline
    Vec2 size{0.0f};    ///< bitmap size (zero for blanks)
    float advance = 0;  ///< pen advance
    Vec2 uvMin{0.0f}, uvMax{0.0f};
};

/// Vertical metrics of the face at a pixel size (pixels, y up from the baseline).
struct FaceMetrics {
    float ascender = 0;
    float descender = 0;  ///< negative
    float lineHeight = 0;
};

class FontAtlas {
  public:
    /// Opens the font file (read whole and safely: a regular file, capped); throws
    /// std::runtime_error when it cannot be read or is not a font. An empty path makes an atlas
    /// without a face, whose glyphs are all blank (what texts fall back to when the font is
    /// broken).
    explicit FontAtlas(const std::string& fontPath, int atlasWidth = 1024, int atlasHeight = 512);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// An atlas over a font file's bytes; `name` heads errors. Throws as the constructor does.
    static std::unique_ptr<FontAtlas> FromMemory(std::string bytes, const std::string& name);

    /// The bundled UI face (DejaVu Sans Bold).
    static const char* DefaultFontPath();

    /// The glyph of a code point at a pixel size, outlined by `outline` pixels (0: plain).
    /// Missing code points give the face's missing-glyph box.
    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize, int outline = 0);
    FaceMetrics Metrics(int pixelSize);
    /// Horizontal kerning between two code points, pixels.
    float Kerning(uint32_t left, uint32_t right, int pixelSize);

    int width() const { return width_; }
    int height() const { return height_; }
    /// RGBA8 rows, bottom first.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// Bumped whenever pixels change (new glyphs, growth, clearing).
    uint64_t version() const { return version_; }
    /// Bumped when the atlas was cleared or resized: every glyph's coordinates are void.
    uint64_t generation() const { return generation_; }
    size_t glyphCount() const;
    /// Rows [y0, y1) changed since the last call (false: none); a texture update needs only
    /// those rows.
    bool TakeDirtyRows(int& y0, int& y1);

  private:
    struct Impl;
    void OpenFace(std::string bytes, const std::string& name);
    bool Place(int w, int h, int& x, int& y);
    void Clear();
    std::unique_ptr<Impl> impl_;
    int width_, height_;
    std::vector<uint8_t> pixels_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    uint64_t version_ = 1, generation_ = 1;
    int dirtyY0_ = 0, dirtyY1_ = 0;  // empty when equal
};

}  // namespace eng::ui
