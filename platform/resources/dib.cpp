/*
 * Decodes uncompressed device-independent bitmaps into top-down colour arrays. ReadDibLayout must
 * come first: it validates the header, loads the palette and records where the bits begin, and
 * DecodeDibRows relies on those checks when it sizes buffers and indexes rows. DecodeDib chains
 * the two for a plain bitmap, while icon decoding calls them separately so that it can read two
 * row blocks from one header. A failure returns nothing and leaves its reason in `problem`.
 */
#include "resources/dib.h"

#include <cstdlib>

#include "resources/byte_reader.h"

namespace ppc::resources {
namespace {

// The smallest header accepted. Longer ones pass too: their first 40 bytes are read alike and the
// rest is skipped.
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kUncompressed = 0;  // BI_RGB
// Resources are small pictures; this keeps a corrupt size from asking for
// gigabytes before the bounds check on the bits.
constexpr int kLargestSide = 8192;

// Red goes in the low byte, so the stored bytes 0x10, 0x20, 0x30 (blue, green, red) become
// 0x00102030.
uint32_t ColourFromBgr(uint8_t blue, uint8_t green, uint8_t red) {
    return uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16);
}

// Indexes can overrun because a header may declare a short palette: with 16 colours at 8 bits per
// pixel, index 200 gives 0.
uint32_t PaletteColour(const DibLayout& layout, uint32_t index) {
    // An index past the palette is a picture fault; black shows it.
    return index < layout.palette.size() ? layout.palette[index] : 0;
}

}  // namespace

// Rounds the bits up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes. Widening to size_t before multiplying avoids int overflow.
size_t DibRowBytes(int width, int bitCount) {
    return ((size_t(width) * size_t(bitCount) + 31) / 32) * 4;
}

std::optional<DibLayout> ReadDibLayout(std::span<const uint8_t> dib, std::string& problem) {
    ByteReader reader(dib);
    uint32_t headerBytes = reader.Dword();
    // Tested before the other fields because the core header stores 16-bit sizes, which the 32-bit
    // reads below would misinterpret.
    if (reader.ok() && headerBytes == kCoreHeaderBytes) {
        problem = "bitmaps with the 12-byte core header are not supported";
        return std::nullopt;
    }
    int32_t width = int32_t(reader.Dword());
    int32_t height = int32_t(reader.Dword());
    uint16_t planes = reader.Word();
    uint16_t bitCount = reader.Word();
    uint32_t compression = reader.Dword();
    reader.Skip(12);  // image size, resolution
    uint32_t coloursUsed = reader.Dword();
    // One check covers all the reads above. Bounding headerBytes by the data size matters because
    // the palette reader starts at that offset.
    if (!reader.ok() || headerBytes < kInfoHeaderBytes || headerBytes > dib.size()) {
        problem = "bitmap header is truncated or has a bad size";
        return std::nullopt;
    }
    // INT32_MIN has to be refused before std::abs, since its magnitude does not fit an int. A
    // negative height is otherwise valid and marks top-down rows.
    if (width <= 0 || height == 0 || height == INT32_MIN || width > kLargestSide || std::abs(height) > kLargestSide) {
        problem = "bitmap size " + std::to_string(width) + " x " + std::to_string(height) + " is not usable";
        return std::nullopt;
    }
    if (planes != 1 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)) {
        problem = "bitmaps of " + std::to_string(bitCount) + " bits per pixel in " + std::to_string(planes) +
                  " planes are not supported";
        return std::nullopt;
    }
    if (compression != kUncompressed) {
        problem = "compressed bitmaps (compression " + std::to_string(compression) + ") are not supported";
        return std::nullopt;
    }
    uint32_t paletteSize = coloursUsed;
    if (bitCount <= 8) {
        uint32_t most = 1u << bitCount;
        // A zero count means the full palette for the depth, such as 16 colours at 4 bits. At 24
        // or 32 bits, zero means no palette.
        if (paletteSize == 0) paletteSize = most;
        if (paletteSize > most) {
            problem = "palette of " + std::to_string(paletteSize) + " colours for " + std::to_string(bitCount) +
                      " bits per pixel";
            return std::nullopt;
        }
    }
    // Matters for 24 and 32 bits, where the depth sets no limit; it bounds the palette loop.
    if (paletteSize > 256) {
        problem = "palette of " + std::to_string(paletteSize) + " colours is too large";
        return std::nullopt;
    }

    DibLayout layout;
    layout.width = width;
    layout.height = std::abs(height);
    layout.topDown = height < 0;
    layout.bitCount = bitCount;
    ByteReader paletteReader(dib, headerBytes);
    for (uint32_t i = 0; i < paletteSize; ++i) {
        // Separate statements fix the read order, which C++ leaves unspecified among the arguments
        // of one call.
        uint8_t blue = paletteReader.Byte();
        uint8_t green = paletteReader.Byte();
        uint8_t red = paletteReader.Byte();
        paletteReader.Byte();
        layout.palette.push_back(ColourFromBgr(blue, green, red));
    }
    if (!paletteReader.ok()) {
        problem = "bitmap palette is truncated";
        return std::nullopt;
    }
    if (bitCount > 8) layout.palette.clear();  // present but unused
    // A palette on a 24- or 32-bit image was still read, so that this offset lands after it.
    layout.bitsOffset = paletteReader.offset();
    return layout;
}

// `rows` may be less than layout.height: an icon passes half of it, once for the colours and once
// for the mask.
std::optional<DecodedImage> DecodeDibRows(std::span<const uint8_t> dib, const DibLayout& layout, size_t offset,
                                          int rows, std::string& problem) {
    size_t rowBytes = DibRowBytes(layout.width, layout.bitCount);
    // Testing the offset first keeps the subtraction from wrapping, and dividing avoids an
    // overflowing product. The divisor is nonzero because ReadDibLayout refuses a width of 0.
    if (offset > dib.size() || (dib.size() - offset) / rowBytes < size_t(rows)) {
        problem = "bitmap bits are truncated";
        return std::nullopt;
    }
    DecodedImage image;
    image.width = layout.width;
    image.height = rows;
    image.pixels.resize(size_t(layout.width) * size_t(rows));
    if (layout.bitCount == 32) image.alpha.resize(image.pixels.size());
    for (int stored = 0; stored < rows; ++stored) {
        // The flip uses `rows`, not the layout's height: with 3 bottom-up rows, stored row 0 lands
        // at y = 2.
        int y = layout.topDown ? stored : rows - 1 - stored;
        std::span<const uint8_t> row = dib.subspan(offset + size_t(stored) * rowBytes, rowBytes);
        uint32_t* out = &image.pixels[size_t(y) * size_t(layout.width)];
        for (int x = 0; x < layout.width; ++x) {
            switch (layout.bitCount) {
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
            case 1: out[x] = PaletteColour(layout, (row[size_t(x) / 8] >> (7 - x % 8)) & 1); break;
            // An even x takes the high four bits, an odd x the low four.
            case 4: out[x] = PaletteColour(layout, (row[size_t(x) / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F); break;
            case 8: out[x] = PaletteColour(layout, row[size_t(x)]); break;
            case 24: {
                const uint8_t* pixel = &row[size_t(x) * 3];
                out[x] = ColourFromBgr(pixel[0], pixel[1], pixel[2]);
                break;
            }
            case 32: {
                const uint8_t* pixel = &row[size_t(x) * 4];
                out[x] = ColourFromBgr(pixel[0], pixel[1], pixel[2]);
                image.alpha[size_t(y) * size_t(layout.width) + size_t(x)] = pixel[3];
                break;
            }
            }
        }
    }
    return image;
}

std::optional<DecodedImage> DecodeDib(std::span<const uint8_t> dib, std::string& problem) {
    std::optional<DibLayout> layout = ReadDibLayout(dib, problem);
    if (!layout) return std::nullopt;
    return DecodeDibRows(dib, *layout, layout->bitsOffset, layout->height, problem);
}

}  // namespace ppc::resources
