// Bounded image decoding with stb_image.
#include "render/ImageDecode.h"

#include <stb/stb_image.h>

#include <fmt/format.h>

#include <climits>

namespace eng::render {

bool DecodeImage(std::string_view bytes, bool bottomFirst, DecodedImage& out, std::string& error) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "not an image (empty or too large)";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, size, &w, &h, &n)) {
        error = fmt::format("not an image ({})", stbi_failure_reason());
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
        static_cast<int64_t>(w) * h > kMaxImagePixels) {
        error = fmt::format("a {}x{} image is larger than the {}x{} images the game draws", w, h,
                            kMaxImageSide, kMaxImagePixels / kMaxImageSide);
        return false;
    }
    stbi_set_flip_vertically_on_load_thread(bottomFirst ? 1 : 0);
    stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &n, 4);
    stbi_set_flip_vertically_on_load_thread(0);
    if (!pixels) {
        error = fmt::format("cannot decode the image ({})", stbi_failure_reason());
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace eng::render
