// Sprite atlases: the JSON index and its PNG.
#include "ui/Sprite.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "content/Json.h"
#include "core/Files.h"
#include "core/Log.h"
#include "render/ImageDecode.h"

namespace eng::ui {

// Builds an atlas of named image regions from a JSON index and answers lookups by name or sheet
// number. Load reads the index file and hands ReadIndex a reader for the image beside it;
// ReadIndex checks the fields, adds the regions and finally installs the sheet, whose entries
// point into the region list. The image stays in its encoded form in encoded_ until pixels() is
// first called, which swaps it for decoded rows in pixels_. Faults found while reading the index
// are thrown as std::runtime_error, while a picture that fails to decode later is only logged.
SpriteAtlas::SpriteAtlas(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

// A non-empty encoded_ means that decoding is still due. The decoded size must equal the size from
// the index read, because the regions' texture coordinates were computed from that size.
const std::vector<uint8_t>& SpriteAtlas::pixels() const {
    if (encoded_.empty()) return pixels_;
    render::DecodedImage image;
    std::string error;
    if (render::DecodeImage(encoded_, /*bottomFirst=*/true, image, error) &&
        image.width == width_ && image.height == height_) {
        pixels_ = std::move(image.rgba);
    } else {
        // The header was sound when the index was read, the picture data is not: transparent.
        log::Error(fmt::format("sprite atlas '{}': {}", imageName_,
                               error.empty() ? "the image changed size" : error));
        // Keeps the buffer at width x height x 4 bytes, so callers can rely on its size after a
        // failure too.
        pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    }
    // Cleared after a failure as well, so a bad picture is decoded and logged once and not on each
    // call. From here on encodedImage() returns an empty string.
    encoded_.clear();
    encoded_.shrink_to_fit();
    return pixels_;
}

const Sprite& SpriteAtlas::AddRegion(std::string name, int x, int yFromTop, int w, int h,
                                     Vec4 border) {
    auto s = std::make_unique<Sprite>();
    s->name = std::move(name);
    s->atlas = this;
    // Flips the vertical axis: in an image 100 pixels high, a region 20 high starting 10 from the
    // top has its lower edge at 100 - 10 - 20 = 70.
    s->position = Vec2(x, height_ - yFromTop - h);
    s->size = Vec2(w, h);
    s->border = border;
    s->uvMin = s->position / Vec2(width_, height_);
    s->uvMax = (s->position + s->size) / Vec2(width_, height_);
    // Sprites are held by pointer, so the addresses returned here and kept in the sheet stay valid
    // as the vector grows.
    sprites_.push_back(std::move(s));
    return *sprites_.back();
}

// Searches in the order of adding, so the first of several regions with the same name is found.
const Sprite* SpriteAtlas::Find(std::string_view name) const {
    for (const auto& s : sprites_)
        if (s->name == name) return s.get();
    return nullptr;
}

const Sprite* SpriteAtlas::SheetSprite(int index) const {
    if (index < 0 || index >= sheetSize()) return nullptr;
    return sheet_[static_cast<size_t>(index)];
}

std::unique_ptr<SpriteAtlas> SpriteAtlas::Load(const std::string& indexPath) {
    std::string text, why;
    if (files::ReadFile(indexPath, files::kContentCap, text, &why) != files::ReadStatus::Ok)
        throw std::runtime_error(fmt::format("sprite atlas '{}': {}", indexPath, why));
    // With exceptions switched off, a syntax error yields a discarded value, which is turned into
    // an error naming the index file.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded())
        throw std::runtime_error(fmt::format("sprite atlas '{}': parse error: not valid JSON", indexPath));
    const std::filesystem::path dir = std::filesystem::path(indexPath).parent_path();
    auto atlas = std::make_unique<SpriteAtlas>();
    atlas->ReadIndex(
        doc,
        [&dir](const std::string& image) {
            std::string bytes, error;
            if (files::ReadFile((dir / image).string(), files::kImageCap, bytes, &error) !=
                files::ReadStatus::Ok)
                throw std::runtime_error(error);
            return bytes;
        },
        indexPath);
    return atlas;
}

namespace {

// Pixel coordinates of an index: whole numbers within any image the game can load.
int PixelValue(const nlohmann::json& v, const std::function<std::runtime_error(std::string)>& fail,
               const std::string& where) {
    // The range is checked at 64 bits before narrowing, so a huge number is refused instead of
    // wrapping into a valid int. A number with a fraction part, even 12.0, matches neither branch
    // and is refused.
    if (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(render::kMaxImageSide))
        return static_cast<int>(v.get<uint64_t>());
    // Covers non-negative values that the JSON object holds as signed integers.
    if (v.is_number_integer() && v.get<int64_t>() >= 0 &&
        v.get<int64_t>() <= render::kMaxImageSide)
        return static_cast<int>(v.get<int64_t>());
    throw fail(fmt::format("{}: expected a whole number of pixels from 0 to {}, got {}", where,
                           render::kMaxImageSide, content::ShortJson(v)));
}

}  // namespace

void SpriteAtlas::ReadIndex(const nlohmann::json& doc, const ImageReader& readImage,
                            const std::string& name) {
    std::function<std::runtime_error(std::string)> fail = [&](std::string what) {
        return std::runtime_error(fmt::format("sprite atlas '{}': {}", name, what));
    };
    if (!doc.is_object() || !doc.contains("image") || !doc["image"].is_string())
        throw fail("expected an object with \"image\" (a file name)");
    const std::string imageName = doc["image"].get<std::string>();
    std::string bytes;
    try {
        bytes = readImage(imageName);
    } catch (const std::exception& e) {
        throw fail(fmt::format("cannot read the image '{}': {}", imageName, e.what()));
    }
    int w = 0, h = 0;
    std::string error;
    // Supplies the image size that the regions below are checked against; the bytes themselves are
    // kept encoded.
    if (!render::CheckImageAtLoad(bytes, w, h, error))
        throw fail(fmt::format("cannot read the image '{}': {}", imageName, error));
    width_ = w;
    height_ = h;
    pixels_.clear();
    encoded_ = std::move(bytes);
    imageName_ = name + ": " + imageName;
    // Destroys the sprites of an earlier read, so Sprite pointers taken before a second ReadIndex
    // are no longer valid. The sheet points at the same sprites and has to be emptied with them.
    sprites_.clear();
    sheet_.clear();

    const nlohmann::json none = nlohmann::json::array();
    auto sprites = doc.find("sprites");
    // A missing "sprites" or "sheet" counts as an empty list, but one that is present with another
    // type, null included, is an error.
    const nlohmann::json& list = sprites == doc.end() ? none : *sprites;
    if (!list.is_array()) throw fail("\"sprites\" must be an array");
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& s = list[i];
        const std::string at = fmt::format("sprites[{}]", i);
        if (!s.is_object()) throw fail(at + ": expected an object");
        for (const char* key : {"name", "x", "y", "w", "h"})
            if (!s.contains(key)) throw fail(fmt::format("{}: missing \"{}\"", at, key));
        if (!s["name"].is_string()) throw fail(at + ".name: expected a string");
        const int x = PixelValue(s["x"], fail, at + ".x"), y = PixelValue(s["y"], fail, at + ".y");
        const int sw = PixelValue(s["w"], fail, at + ".w"), sh = PixelValue(s["h"], fail, at + ".h");
        // All four are at most kMaxImageSide, so the sums cannot overflow.
        if (sw <= 0 || sh <= 0 || x + sw > w || y + sh > h)
            throw fail(fmt::format("{} lies outside the {}x{} image", at, w, h));
        Vec4 border(0.0f);
        if (s.contains("border")) {
            const auto& b = s["border"];
            if (!b.is_array() || b.size() != 4)
                throw fail(fmt::format("{}.border: expected 4 numbers", at));
            for (int k = 0; k < 4; ++k) {
                // The type test comes first because get<double>() throws the JSON library's own
                // exception on a value that is not a number.
                if (!b[k].is_number() || !std::isfinite(b[k].get<double>()) ||
                    b[k].get<double>() < 0 || b[k].get<double>() > render::kMaxImageSide)
                    throw fail(fmt::format("{}.border: expected 4 numbers from 0 to {}", at,
                                           render::kMaxImageSide));
                border[k] = static_cast<float>(b[k].get<double>());
            }
        }
        // Needs width_ and height_ already set, since AddRegion flips y and scales the texture
        // coordinates by them.
        AddRegion(s["name"].get<std::string>(), x, y, sw, sh, border);
    }
    std::vector<const Sprite*> sheet;
    auto sheetNames = doc.find("sheet");
    const nlohmann::json& names = sheetNames == doc.end() ? none : *sheetNames;
    if (!names.is_array()) throw fail("\"sheet\" must be an array of sprite names");
    for (size_t i = 0; i < names.size(); ++i) {
        // Sheet names can be resolved only once all regions are in. An entry that is not a string
        // ends in the same error as an unknown name, and one sprite may appear several times.
        const Sprite* s = names[i].is_string() ? Find(names[i].get<std::string>()) : nullptr;
        if (!s) throw fail(fmt::format("sheet[{}] names no sprite of the atlas", i));
        sheet.push_back(s);
    }
    SetSheet(std::move(sheet));
}

}  // namespace eng::ui
