// Sprites: named regions of an atlas image. An atlas is a PNG with a JSON index
// ("<name>.atlas.json": the image file, the regions and the inline sprite sheet of texts);
// tools/atlas draws and packs the HUD's atlas.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "content/Codec.h"
#include "core/Math.h"

namespace eng::ui {

class SpriteAtlas;

/// A region of an atlas. Pixel values count from the atlas image's lower-left corner.
struct Sprite {
    std::string name;
    const SpriteAtlas* atlas = nullptr;
    Vec2 position{0.0f};  ///< lower-left corner in the atlas, pixels
    Vec2 size{0.0f};      ///< pixels
    /// Slice borders in pixels: left, bottom, right, top (zero for unsliced sprites).
    Vec4 border{0.0f};
    /// Texture coordinates of the lower-left and upper-right corners.
    Vec2 uvMin{0.0f}, uvMax{1.0f};
    bool hasBorder() const { return border != Vec4(0.0f); }
};

class SpriteAtlas {
  public:
    /// Loads an atlas index and its image (beside it); throws std::runtime_error naming the
    /// file and the fault (missing file, bad JSON, a region outside the image, an unknown sheet
    /// entry). Both files are read safely (regular files, capped).
    static std::unique_ptr<SpriteAtlas> Load(const std::string& indexPath);
    /// An atlas over an image already in memory (RGBA8, rows bottom first).
    SpriteAtlas(int width, int height, std::vector<uint8_t> rgba);
    /// An empty atlas, to be filled in place by ReadIndex (regions point back at their atlas,
    /// so an atlas is never moved once it has regions).
    SpriteAtlas() = default;
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;
    /// The bytes of the image an index names, by the name the index gives; throws
    /// std::runtime_error when it cannot be read.
    using ImageReader = std::function<std::string(const std::string& image)>;
    /// Reads a parsed index and the image it names through `readImage`; `name` heads errors.
    /// Every field is checked (types, integer ranges, the image's bounds) before use.
    void ReadIndex(const nlohmann::json& index, const ImageReader& readImage,
                   const std::string& name);

    int width() const { return width_; }
    int height() const { return height_; }
    /// RGBA8 straight alpha, rows bottom first (the texture layout of the renderer). An atlas
    /// read from a file decodes its image here, on the first call (headless runs never ask).
    const std::vector<uint8_t>& pixels() const;
    /// The image file of an atlas read from one whose pixels nobody asked for yet, else empty:
    /// a texture can be made from it without the atlas decoding a copy of its own.
    const std::string& encodedImage() const { return encoded_; }
    /// "<index file>: <image file>", for messages about the image.
    const std::string& imageName() const { return imageName_; }

    /// Adds a region given in pixels from the image's top-left corner (as the index stores it).
    const Sprite& AddRegion(std::string name, int x, int yFromTop, int w, int h,
                            Vec4 border = Vec4(0.0f));
    /// A region by name, or nullptr.
    const Sprite* Find(std::string_view name) const;
    const std::vector<std::unique_ptr<Sprite>>& sprites() const { return sprites_; }

    /// The inline sprite sheet: <sprite=N> in a text shows sheet entry N.
    void SetSheet(std::vector<const Sprite*> sheet) { sheet_ = std::move(sheet); }
    /// Sheet entry N, or nullptr when N is out of range.
    const Sprite* SheetSprite(int index) const;
    int sheetSize() const { return static_cast<int>(sheet_.size()); }

  private:
    int width_ = 0, height_ = 0;
    // Decoding fills in the picture the atlas already stands for, behind const access.
    mutable std::vector<uint8_t> pixels_;
    mutable std::string encoded_;  ///< the image file until its pixels are first asked for
    std::string imageName_;
    std::vector<std::unique_ptr<Sprite>> sprites_;
    std::vector<const Sprite*> sheet_;
};

}  // namespace eng::ui

namespace eng::content {

/// Sprite fields in files: "sprites/ui.atlas.json#coin" (the atlas asset path, '#', the name).
/// Declared here so that every type holding `const Sprite*` fields reads them this way.
template <>
struct Codec<const ui::Sprite*> {
    static void Read(const Json& j, const ui::Sprite*& v, ReadContext& c);
    static Json Write(const ui::Sprite* v, WriteContext& w);
    static bool Equal(const ui::Sprite* a, const ui::Sprite* b) { return a == b; }
    static void Remap(const ui::Sprite*&, const RemapTable&) {}
};

}  // namespace eng::content
