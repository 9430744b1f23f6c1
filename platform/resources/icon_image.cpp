/*
 * Reads an icon group's directory, chooses the best image in it and decodes that image into
 * colours plus a per-pixel transparency flag. The directory gives only ids, so the caller looks up
 * the chosen image's bytes between PickIconImage and DecodeIconImage. Decoding leans on the bitmap
 * code twice, for the colour rows and then for the mask rows stored after them.
 */
#include "resources/icon_image.h"

#include <algorithm>
#include <cstdlib>

#include "resources/byte_reader.h"

namespace ppc::resources {
namespace {

constexpr WORD kIconDirectoryType = 1;
constexpr size_t kDirectoryEntryBytes = 14;

// Estimates bits per pixel to break ties. Without a bit count it takes the smallest depth that
// holds the colours: 16 colours give 4, and a count of 0 gives 8.
int ColourRank(const IconGroupEntry& entry) {
    if (entry.bitCount != 0) return entry.bitCount;
    // Some tools leave the bit count out and give only the colour count.
    int bits = 0;
    while (bits < 8 && (1 << bits) < entry.colourCount) ++bits;
    return entry.colourCount == 0 ? 8 : bits;
}

}  // namespace

std::optional<std::vector<IconGroupEntry>> ParseIconGroup(std::span<const uint8_t> bytes, std::string& problem) {
    ByteReader reader(bytes);
    WORD reserved = reader.Word();
    WORD type = reader.Word();
    WORD count = reader.Word();
    if (!reader.ok() || reserved != 0 || type != kIconDirectoryType) {
        problem = "icon group header is malformed";
        return std::nullopt;
    }
    // Checking the whole list here means the reads in the loop cannot run out: 2 images need 28
    // bytes after the 6-byte header. A count of 0 passes and yields an empty list.
    if (reader.remaining() / kDirectoryEntryBytes < count) {
        problem = "icon group lists " + std::to_string(count) + " images but holds fewer";
        return std::nullopt;
    }
    std::vector<IconGroupEntry> entries;
    for (WORD i = 0; i < count; ++i) {
        IconGroupEntry entry;
        BYTE width = reader.Byte();
        BYTE height = reader.Byte();
        // The size is stored in one byte, so 0 stands for 256.
        entry.width = width == 0 ? 256 : width;
        entry.height = height == 0 ? 256 : height;
        entry.colourCount = reader.Byte();
        reader.Byte();
        reader.Word();  // planes
        entry.bitCount = reader.Word();
        entry.bytes = reader.Dword();
        entry.id = reader.Word();
        entries.push_back(entry);
    }
    return entries;
}

// Distance adds the width and height differences: for size 32, both 16 x 16 and 48 x 48 score 32,
// and colour depth decides. A full tie keeps the earlier entry. The result points into `images`,
// so it lasts only as long as that vector is unchanged; an empty list gives null.
const IconGroupEntry* PickIconImage(const std::vector<IconGroupEntry>& images, int size) {
    const IconGroupEntry* best = nullptr;
    auto distance = [size](const IconGroupEntry& entry) {
        return std::abs(entry.width - size) + std::abs(entry.height - size);
    };
    for (const IconGroupEntry& entry : images) {
        if (best == nullptr || distance(entry) < distance(*best) ||
            (distance(entry) == distance(*best) && ColourRank(entry) > ColourRank(*best))) {
            best = &entry;
        }
    }
    return best;
}

bool IsPngImage(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

std::optional<IconPixels> DecodeIconImage(std::span<const uint8_t> bytes, std::string& problem) {
    if (IsPngImage(bytes)) {
        problem = "PNG icon images are not supported";
        return std::nullopt;
    }
    std::optional<DibLayout> layout = ReadDibLayout(bytes, problem);
    if (!layout) return std::nullopt;
    // The header's height counts colour and mask rows together, so a 32 x 32 icon says 64 and an
    // odd height cannot be split.
    if (layout->height % 2 != 0) {
        problem = "icon image height " + std::to_string(layout->height) + " is not twice the icon's";
        return std::nullopt;
    }
    int rows = layout->height / 2;
    std::optional<DecodedImage> colour = DecodeDibRows(bytes, *layout, layout->bitsOffset, rows, problem);
    if (!colour) return std::nullopt;

    // The mask has the colour image's rows and order, one bit a pixel: 1
    // leaves the screen as it was.
    DibLayout maskLayout = *layout;
    maskLayout.bitCount = 1;
    // With this palette each decoded mask pixel is simply its bit, 0 or 1.
    maskLayout.palette = {0, 1};
    // The mask follows the colour rows directly. For 32 x 32 at 4 bits, 32 rows of 16 bytes put it
    // 512 bytes past bitsOffset.
    size_t maskOffset = layout->bitsOffset + DibRowBytes(layout->width, layout->bitCount) * size_t(rows);
    std::optional<DecodedImage> mask = DecodeDibRows(bytes, maskLayout, maskOffset, rows, problem);
    if (!mask) {
        problem = "icon mask is truncated";
        return std::nullopt;
    }

    IconPixels icon;
    icon.transparent.resize(colour->pixels.size());
    // 32-bit images carry their own transparency; the mask then only stands
    // in for painters that ignore alpha, unless the alpha is all zero.
    bool useAlpha = std::any_of(colour->alpha.begin(), colour->alpha.end(), [](uint8_t a) { return a != 0; });
    for (size_t i = 0; i < icon.transparent.size(); ++i) {
        // Transparency here is all or nothing: alpha 127 counts as transparent, 128 as opaque.
        // Both decodes used the same width and rows, so index i is the same pixel in each.
        icon.transparent[i] = useAlpha ? colour->alpha[i] < 128 : mask->pixels[i] != 0;
    }
    // Moved last, because the loop above still reads the colour image's alpha.
    icon.image = std::move(*colour);
    return icon;
}

}  // namespace ppc::resources
