// FontAtlas: FreeType rasterisation and shelf packing of glyphs.
#include "ui/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

#include "core/Files.h"

namespace eng::ui {

namespace {
// Turns a code point, pixel size and outline width into a cached rectangle of one coverage image.
// On a cache miss GetGlyph renders through FreeType, asks Place for room on the current shelf and
// copies the coverage in. Place doubles the height when the shelves run out; if it fails, GetGlyph
// calls Clear and tries once more. GetGlyph, Metrics and Kerning share one face, so each sets its
// size before reading sized values from it.
constexpr int kMaxAtlasHeight = 4096;
// Empty texels kept between glyphs, so that bilinear sampling at one glyph's edge does not pick up
// its neighbour.
constexpr int kPad = 1;
}  // namespace

struct FontAtlas::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string bytes;  ///< the font file; FreeType reads it in place for the face's lifetime
    FT_Stroker stroker = nullptr;
    int currentSize = 0;
    std::unordered_map<uint64_t, Glyph> glyphs;

    // The face holds one size at a time; remembering it skips repeated FreeType calls. It starts
    // at 0, which no caller passes, since they all clamp to at least 1.
    void SetSize(int px) {
        if (px == currentSize || !face) return;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        currentSize = px;
    }
    // The stroker and the face go before the library they came from. `bytes` is destroyed after
    // this body, so it outlives the face. The checks cover an atlas without a face or one whose
    // opening failed halfway.
    ~Impl() {
        if (stroker) FT_Stroker_Done(stroker);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

const char* FontAtlas::DefaultFontPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

FontAtlas::FontAtlas(const std::string& fontPath, int atlasWidth, int atlasHeight)
    : impl_(std::make_unique<Impl>()),
      width_(atlasWidth),
      height_(atlasHeight),
      pixels_(static_cast<size_t>(atlasWidth) * atlasHeight * 4, 0) {
    // Transparent white, so bilinear sampling at glyph edges never darkens the colour.
    for (size_t i = 0; i < pixels_.size(); i += 4)
        pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
    if (fontPath.empty()) return;
    // System fonts are often links into a package's folder; the resolved file is read like any
    // other: a regular file, capped.
    std::error_code ec;
    const std::string file = std::filesystem::weakly_canonical(fontPath, ec).string();
    std::string bytes, why;
    if (files::ReadFile(ec ? fontPath : file, files::kFontCap, bytes, &why) != files::ReadStatus::Ok)
        throw std::runtime_error(fmt::format("cannot open the font '{}': {}", fontPath, why));
    OpenFace(std::move(bytes), fontPath);
}

std::unique_ptr<FontAtlas> FontAtlas::FromMemory(std::string bytes, const std::string& name) {
    // The empty path gives a faceless atlas of default size, which OpenFace then completes.
    auto atlas = std::make_unique<FontAtlas>(std::string());
    atlas->OpenFace(std::move(bytes), name);
    return atlas;
}

void FontAtlas::OpenFace(std::string bytes, const std::string& name) {
    if (FT_Init_FreeType(&impl_->library)) throw std::runtime_error("FreeType failed to start");
    // Stored before the face is made, because the face points into this buffer; the string must
    // not change afterwards.
    impl_->bytes = std::move(bytes);
    if (FT_New_Memory_Face(impl_->library, reinterpret_cast<const FT_Byte*>(impl_->bytes.data()),
                           static_cast<FT_Long>(impl_->bytes.size()), 0, &impl_->face)) {
        impl_->face = nullptr;
        throw std::runtime_error(
            fmt::format("cannot open the font '{}': not a font FreeType reads", name));
    }
    FT_Stroker_New(impl_->library, &impl_->stroker);
}

FontAtlas::~FontAtlas() = default;

size_t FontAtlas::glyphCount() const {
    return impl_->glyphs.size();
}

// Hands the range over and empties it: rows taken here are not reported again unless they change.
bool FontAtlas::TakeDirtyRows(int& y0, int& y1) {
    if (dirtyY0_ >= dirtyY1_) return false;
    y0 = dirtyY0_;
    y1 = dirtyY1_;
    dirtyY0_ = dirtyY1_ = 0;
    return true;
}

// Keeps the grown height and the white colour channels, wiping only alpha. References returned by
// GetGlyph dangle after this.
void FontAtlas::Clear() {
    impl_->glyphs.clear();
    for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0;
    shelfX_ = shelfY_ = kPad;
    shelfH_ = 0;
    dirtyY0_ = 0;
    dirtyY1_ = height_;
    ++generation_;
    ++version_;
}

// Fills shelves from left to right, each as high as its tallest glyph. At width 1024 a glyph 30
// wide still fits with shelfX_ at 993; beyond that a new shelf opens above.
bool FontAtlas::Place(int w, int h, int& x, int& y) {
    if (w + 2 * kPad > width_) return false;
    if (shelfX_ + w + kPad > width_) {
        shelfY_ += shelfH_ + kPad;
        shelfX_ = kPad;
        shelfH_ = 0;
    }
    // One doubling may not be enough for a tall glyph. From 512 the heights run 1024, 2048, 4096,
    // then it fails.
    while (shelfY_ + h + kPad > height_) {
        if (height_ * 2 > kMaxAtlasHeight) return false;
        // Rows are bottom first: growing adds rows above, so only v coordinates rescale.
        int old = height_;
        height_ *= 2;
        pixels_.resize(static_cast<size_t>(width_) * height_ * 4, 0);
        for (size_t i = static_cast<size_t>(width_) * old * 4; i < pixels_.size(); i += 4)
            pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
        // Doubling makes k 0.5, so a v of 0.8 becomes 0.4 and still names the same row.
        float k = static_cast<float>(old) / height_;
        for (auto& [key, g] : impl_->glyphs) {
            g.uvMin.y *= k;
            g.uvMax.y *= k;
        }
        ++generation_;
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPad;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

// The returned reference survives later insertions, as map nodes do not move, but not a call that
// clears the atlas. Failures are cached as blanks, so they are not retried at each use.
const Glyph& FontAtlas::GetGlyph(uint32_t codepoint, int pixelSize, int outline) {
    pixelSize = std::clamp(pixelSize, 1, 1023);
    outline = std::clamp(outline, 0, 255);
    // The clamps keep the size within 10 bits and the outline within 8, so the three fields never
    // overlap.
    uint64_t key = uint64_t(codepoint) | (uint64_t(pixelSize) << 32) | (uint64_t(outline) << 48);
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;

    Glyph out;
    if (!impl_->face) return impl_->glyphs[key] = out;  // without a face every glyph is blank
    impl_->SetSize(pixelSize);
    FT_Face face = impl_->face;
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) return impl_->glyphs[key] = out;
    // FreeType's 26.6 fixed point: 640 means 10 pixels. Read before stroking, so an outline does
    // not widen the advance.
    out.advance = face->glyph->advance.x / 64.0f;
    FT_Glyph g = nullptr;
    if (FT_Get_Glyph(face->glyph, &g) != 0) return impl_->glyphs[key] = out;
    if (outline > 0 && g->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker_Set(impl_->stroker, outline * 64, FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        // Replaces g with its outer border and frees the old glyph. It renders as a solid,
        // fattened shape, not a hollow ring.
        FT_Glyph_StrokeBorder(&g, impl_->stroker, false, true);
    }
    if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, true) == 0) {
        auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
        const FT_Bitmap& bm = bg->bitmap;
        int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        // `top` is the height of the bitmap's upper edge: top 20 with h 25 puts the lower edge at
        // -5, below the baseline.
        out.offset = Vec2(bg->left, bg->top - h);
        if (w > 0 && h > 0) {
            int x = 0, y = 0;
            bool placed = Place(w, h, x, y);
            if (!placed) {
                Clear();
                placed = Place(w, h, x, y);
            }
            // A glyph larger than the whole atlas (a damaged or absurd face) stays blank.
            if (!placed) {
                FT_Done_Glyph(g);
                return impl_->glyphs[key] = out;
            }
            // Flips the rows, as the atlas is bottom first: with y 10 and h 3, source rows 0, 1, 2
            // land on 12, 11, 10.
            for (int r = 0; r < h; ++r) {
                const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
                uint8_t* dst =
                    pixels_.data() + (static_cast<size_t>(y + h - 1 - r) * width_ + x) * 4;
                for (int c = 0; c < w; ++c) dst[c * 4 + 3] = src[c];
            }
            // A taken range rests at 0, 0; without this start the min below would pull in every
            // row from 0.
            if (dirtyY0_ >= dirtyY1_) dirtyY0_ = y, dirtyY1_ = y + h;
            dirtyY0_ = std::min(dirtyY0_, y);
            dirtyY1_ = std::max(dirtyY1_, y + h);
            out.size = Vec2(w, h);
            // Divides by the height after Place, which may just have grown.
            out.uvMin = Vec2(x, y) / Vec2(width_, height_);
            out.uvMax = Vec2(x + w, y + h) / Vec2(width_, height_);
            ++version_;
        }
    }
    FT_Done_Glyph(g);
    return impl_->glyphs[key] = out;
}

FaceMetrics FontAtlas::Metrics(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1023);
    // Fixed proportions keep lines apart without a face: size 20 gives 16, -4 and 24.
    if (!impl_->face) return {0.8f * pixelSize, -0.2f * pixelSize, 1.2f * pixelSize};
    impl_->SetSize(pixelSize);
    const FT_Size_Metrics& m = impl_->face->size->metrics;
    return {m.ascender / 64.0f, m.descender / 64.0f, m.height / 64.0f};
}

float FontAtlas::Kerning(uint32_t left, uint32_t right, int pixelSize) {
    FT_Face face = impl_->face;
    if (!face || !FT_HAS_KERNING(face)) return 0.0f;
    impl_->SetSize(std::clamp(pixelSize, 1, 1023));
    FT_Vector d{};
    // The result is scaled to the face's current size, so SetSize has to come first.
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                   FT_KERNING_DEFAULT, &d);
    return d.x / 64.0f;
}

}  // namespace eng::ui
