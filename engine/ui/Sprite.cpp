// Sprite atlases: the JSON index and its PNG.
#include "ui/Sprite.h"

#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include <fmt/format.h>

namespace eng::ui {

SpriteAtlas::SpriteAtlas(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

const Sprite& SpriteAtlas::AddRegion(std::string name, int x, int yFromTop, int w, int h,
                                     Vec4 border) {
    auto s = std::make_unique<Sprite>();
    s->name = std::move(name);
    s->atlas = this;
    s->position = Vec2(x, height_ - yFromTop - h);
    s->size = Vec2(w, h);
    s->border = border;
    s->uvMin = s->position / Vec2(width_, height_);
    s->uvMax = (s->position + s->size) / Vec2(width_, height_);
    sprites_.push_back(std::move(s));
    return *sprites_.back();
}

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
    std::ifstream in(indexPath);
    if (!in)
        throw std::runtime_error(fmt::format("sprite atlas '{}': cannot open the file", indexPath));
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(fmt::format("sprite atlas '{}': {}", indexPath, e.what()));
    }
    auto atlas = std::make_unique<SpriteAtlas>();
    atlas->ReadIndex(doc, std::filesystem::path(indexPath).parent_path().string(), indexPath);
    return atlas;
}

void SpriteAtlas::ReadIndex(const nlohmann::json& doc, const std::string& dir,
                            const std::string& name) {
    auto fail = [&](const std::string& what) {
        return std::runtime_error(fmt::format("sprite atlas '{}': {}", name, what));
    };
    if (!doc.is_object() || !doc.contains("image") || !doc["image"].is_string())
        throw fail("expected an object with \"image\" (a file name)");
    std::filesystem::path image = std::filesystem::path(dir) / doc["image"].get<std::string>();
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load_thread(1);
    uint8_t* data = stbi_load(image.string().c_str(), &w, &h, &n, 4);
    stbi_set_flip_vertically_on_load_thread(0);
    if (!data) throw fail(fmt::format("cannot read the image '{}'", image.string()));
    width_ = w;
    height_ = h;
    pixels_.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    sprites_.clear();
    sheet_.clear();

    const auto& sprites = doc.value("sprites", nlohmann::json::array());
    if (!sprites.is_array()) throw fail("\"sprites\" must be an array");
    for (size_t i = 0; i < sprites.size(); ++i) {
        const auto& s = sprites[i];
        try {
            int x = s.at("x").get<int>(), y = s.at("y").get<int>();
            int sw = s.at("w").get<int>(), sh = s.at("h").get<int>();
            if (x < 0 || y < 0 || sw <= 0 || sh <= 0 || x + sw > w || y + sh > h)
                throw fail(fmt::format("sprites[{}] lies outside the {}x{} image", i, w, h));
            Vec4 border(0.0f);
            if (s.contains("border")) {
                const auto& b = s["border"];
                if (!b.is_array() || b.size() != 4)
                    throw fail(fmt::format("sprites[{}].border: expected 4 numbers", i));
                border = Vec4(b[0].get<float>(), b[1].get<float>(), b[2].get<float>(),
                              b[3].get<float>());
            }
            AddRegion(s.at("name").get<std::string>(), x, y, sw, sh, border);
        } catch (const nlohmann::json::exception& e) {
            throw fail(fmt::format("sprites[{}]: {}", i, e.what()));
        }
    }
    std::vector<const Sprite*> sheet;
    const auto& names = doc.value("sheet", nlohmann::json::array());
    for (size_t i = 0; i < names.size(); ++i) {
        const Sprite* s = names[i].is_string() ? Find(names[i].get<std::string>()) : nullptr;
        if (!s) throw fail(fmt::format("sheet[{}] names no sprite of the atlas", i));
        sheet.push_back(s);
    }
    SetSheet(std::move(sheet));
}

}  // namespace eng::ui
