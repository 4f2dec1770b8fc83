// Decoding images from memory with bounds: a file whose header claims a huge picture, or whose
// chunks claim more data than it holds, is refused before any memory is taken for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng::render {

/// Larger than any texture the game draws; keeps decoding within a few hundred megabytes.
inline constexpr int kMaxImageSide = 8192;
inline constexpr int64_t kMaxImagePixels = int64_t(8192) * 4096;

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  ///< RGBA8, straight alpha, width * height * 4 bytes
};

/// Decodes a PNG held in `bytes`. `bottomFirst` puts the bottom row first (the renderer's
/// texture layout). False with `error` for data that is not a well-formed PNG (every chunk
/// within the file) or whose size is outside the bounds.
bool DecodeImage(std::string_view bytes, bool bottomFirst, DecodedImage& out, std::string& error);

/// The next mip level of an RGBA8 image: half the size (at least 1), each texel the rounded
/// mean of the 2x2 texels it covers (edge texels repeat on odd sides).
void HalveImage(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out,
                int& outWidth, int& outHeight);

/// Images DecodeImage has decoded in this process (successful or not).
int64_t ImagesDecoded();

/// The checks of DecodeImage and the picture's size, without decoding a pixel: for images
/// that are decoded only when first drawn.
bool InspectImage(std::string_view bytes, int& width, int& height, std::string& error);

/// Whether loading an image decodes it whole to prove its picture data. Off in play (an image
/// is decoded when first drawn); the content check turns it on so a broken file fails there.
void SetDecodeAtLoad(bool on);

/// What a loader asks of an image: InspectImage, and with SetDecodeAtLoad(true) a whole decode.
bool CheckImageAtLoad(std::string_view bytes, int& width, int& height, std::string& error);

}  // namespace eng::render
