// Device-independent bitmaps as bitmap and icon resources hold them: a
// BITMAPINFOHEADER, a palette, then rows padded to 4 bytes, bottom row first
// unless the height is negative. 1, 4, 8, 24 and 32 bits per pixel,
// uncompressed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ppc::resources {

struct DibLayout {
    int width = 0;
    int height = 0;  // rows of the whole bit array (positive)
    bool topDown = false;
    int bitCount = 0;
    std::vector<uint32_t> palette;  // COLORREF
    size_t bitsOffset = 0;          // from the start of the header
};

// Pixels as COLORREF values (0x00BBGGRR), row by row from the top.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> alpha;  // 32-bit images only
};

// Reads the header and palette; `problem` says why when it gives nothing.
std::optional<DibLayout> ReadDibLayout(std::span<const uint8_t> dib, std::string& problem);
// Bytes of one row of `width` pixels at `bitCount` bits, padded to 4 bytes.
size_t DibRowBytes(int width, int bitCount);
// `rows` rows of the layout's format starting at `offset`; nothing when they
// do not fit in `dib`.
std::optional<DecodedImage> DecodeDibRows(std::span<const uint8_t> dib, const DibLayout& layout, size_t offset,
                                          int rows, std::string& problem);
// A bitmap resource's pixels.
std::optional<DecodedImage> DecodeDib(std::span<const uint8_t> dib, std::string& problem);

}  // namespace ppc::resources
