// A face's metrics and rendered glyphs kept in the runtime folder between the
// device's programs, so that a program's start does not load, hint and render
// again what the last one did. A file is named after the font file's identity
// (its path, device, inode, size and change times), the face's height, bold
// and leaning and FreeType's version, holds that key whole, and is taken only
// when it matches and every part of it is within bounds.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "ce/types.h"
#include "gdi/font_faces.h"

namespace ppc::gdi {

struct CachedFace {
    std::string key;
    FontMetrics metrics;
    int emPixels = 0;
    bool emboldened = false;
    std::unordered_map<char32_t, Glyph> glyphs;
};

// The key of a face of the font file `path` whose status is `file`.
std::string GlyphCacheKey(const std::string& path, const struct stat& file, LONG logicalHeight, bool bold,
                          bool oblique);
// The runtime file's name for a key.
std::string GlyphCacheFileName(const std::string& key);

std::string EncodeGlyphCache(const std::string& key, const FontMetrics& metrics, int emPixels, bool emboldened,
                             const std::unordered_map<char32_t, Glyph>& glyphs);
inline std::string EncodeGlyphCache(const CachedFace& face) {
    return EncodeGlyphCache(face.key, face.metrics, face.emPixels, face.emboldened, face.glyphs);
}
// The face the bytes hold, or nothing when they are not a whole, well-formed
// cache of `key`.
std::optional<CachedFace> DecodeGlyphCache(std::span<const uint8_t> bytes, const std::string& key);

// Limits a cache keeps within (a file beyond them is not read).
constexpr size_t LargestGlyphCacheFile = 8 * 1024 * 1024;
constexpr int LargestCachedGlyphSide = 512;
constexpr uint32_t MostCachedGlyphs = 65536;

}  // namespace ppc::gdi
