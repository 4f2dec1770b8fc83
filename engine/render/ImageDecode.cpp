// Bounded image decoding with stb_image.
#include "render/ImageDecode.h"

#include <algorithm>

#include <stb/stb_image.h>

#include <fmt/format.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace eng::render {

namespace {

// Turns PNG bytes into RGBA8 pixels and shrinks such pixels to the next mip level. Bytes go
// through a cheap chunk walk, then a header-only size query, and only then the full decode, so
// oversized claims fail before a pixel buffer is asked for. The load-time check takes either the
// header path or the full path, depending on a process-wide flag. That flag and the decode counter
// are relaxed atomics: they can be touched from several threads but order no other memory.
std::atomic<int64_t> gDecoded{0};
std::atomic<bool> gDecodeAtLoad{false};

/// True for a PNG whose chunks all fit in the bytes there are. The decoder sizes its buffers by
/// the lengths chunks claim; a small file claiming gigabytes would have it ask for them.
bool WellFormedPng(std::string_view bytes, std::string& error) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        error = "not a PNG image";
        return false;
    }
    // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte checksum, so
    // 12 bytes is the smallest chunk. Checksums are not compared here.
    size_t at = 8;
    while (at < bytes.size()) {
        if (bytes.size() - at < 12) {
            error = "a PNG chunk is cut short";
            return false;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const uint64_t length = (uint64_t(p[0]) << 24) | (uint64_t(p[1]) << 16) |
                                (uint64_t(p[2]) << 8) | uint64_t(p[3]);
        // Subtracting on the right keeps the test from overflowing; the check above ensures at
        // least 12 bytes remain. With 100 bytes left, a length of 88 passes and 89 fails.
        if (length > bytes.size() - at - 12) {
            error = fmt::format("a PNG chunk claims {} bytes, more than the file holds", length);
            return false;
        }
        const bool end = std::memcmp(p + 4, "IEND", 4) == 0;
        at += 12 + static_cast<size_t>(length);
        // Bytes after IEND are ignored.
        if (end) break;
    }
    return true;
}

}  // namespace

int64_t ImagesDecoded() {
    return gDecoded.load(std::memory_order_relaxed);
}

bool InspectImage(std::string_view bytes, int& width, int& height, std::string& error) {
    // stb_image takes the length as an int, so a larger size could not be passed on.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "not an image (empty or too large)";
        return false;
    }
    // The game's images are PNG: other formats are refused rather than handed to decoders
    // nothing here uses.
    if (!WellFormedPng(bytes, error)) return false;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &n)) {
        error = fmt::format("not an image ({})", stbi_failure_reason());
        return false;
    }
    // Both limits matter: 8192x8192 passes the side test but has twice the allowed pixels. The
    // product is taken in 64 bits so it cannot wrap.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
        static_cast<int64_t>(w) * h > kMaxImagePixels) {
        error = fmt::format("a {}x{} image is larger than the {}x{} images the game draws", w, h,
                            kMaxImageSide, kMaxImagePixels / kMaxImageSide);
        return false;
    }
    // The outputs are written only on success; a refused image leaves the caller's values alone.
    width = w;
    height = h;
    return true;
}

bool DecodeImage(std::string_view bytes, bool bottomFirst, DecodedImage& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    if (!InspectImage(bytes, w, h, error)) return false;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    // Counted after inspection and before decoding, so a failed decode counts but a refused header
    // does not.
    gDecoded.fetch_add(1, std::memory_order_relaxed);
    // The flip setting belongs to the calling thread and outlasts the call, so it is put back to 0
    // before the result is examined.
    stbi_set_flip_vertically_on_load_thread(bottomFirst ? 1 : 0);
    // The final 4 forces RGBA whatever the file stores, which is what the size of the copy below
    // relies on.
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

void SetDecodeAtLoad(bool on) {
    gDecodeAtLoad.store(on, std::memory_order_relaxed);
}

bool CheckImageAtLoad(std::string_view bytes, int& width, int& height, std::string& error) {
    if (!gDecodeAtLoad.load(std::memory_order_relaxed)) return InspectImage(bytes, width, height, error);
    DecodedImage image;
    if (!DecodeImage(bytes, false, image, error)) return false;
    width = image.width;
    height = image.height;
    return true;
}

// Both sides must be at least 1. A 4x1 image becomes 2x1, then 1x1.
void HalveImage(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out,
                int& outWidth, int& outHeight) {
    outWidth = std::max(1, width / 2);
    outHeight = std::max(1, height / 2);
    out.resize(static_cast<size_t>(outWidth) * outHeight * 4);
    for (int y = 0; y < outHeight; ++y) {
        // The clamp keeps a side of length 1 in range: rows 0 and 1 both become row 0, so that row
        // is averaged with itself.
        const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        const uint8_t* r0 = rgba + static_cast<size_t>(y0) * width * 4;
        const uint8_t* r1 = rgba + static_cast<size_t>(y1) * width * 4;
        uint8_t* dst = out.data() + static_cast<size_t>(y) * outWidth * 4;
        for (int x = 0; x < outWidth; ++x) {
            const size_t x0 = static_cast<size_t>(std::min(2 * x, width - 1)) * 4;
            const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, width - 1)) * 4;
            // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43 and give 11, where plain
            // division would give 10.
            for (int c = 0; c < 4; ++c)
                dst[x * 4 + c] = static_cast<uint8_t>(
                    (r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) / 4);
        }
    }
}

}  // namespace eng::render
