// libFuzzer target: a glyph cache file as a program of the device reads it
// from the runtime folder. A file is refused or read without reading past its
// end; a face read has glyphs within the limits, each with ink for its every
// pixel, and is written back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "gdi/glyph_cache.h"

// The key the seeds were written with.
constexpr const char* Key = "freetype 2.13.2|1|2|3|4.000000005|6.000000007|-11|0|0|/fonts/tahoma.ttf";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::optional<ppc::gdi::CachedFace> face = ppc::gdi::DecodeGlyphCache(bytes, Key);
    if (!face) return 0;
    for (const auto& [character, glyph] : face->glyphs) {
        if (glyph.width < 0 || glyph.rows < 0 || glyph.width > ppc::gdi::LargestCachedGlyphSide ||
            glyph.rows > ppc::gdi::LargestCachedGlyphSide || glyph.ink.size() != size_t(glyph.width) * size_t(glyph.rows))
            std::abort();
        for (const uint8_t ink : glyph.ink)
            if (ink > 1) std::abort();
    }
    // Glyphs are written in the order of their characters, as a file is read.
    const std::string again = ppc::gdi::EncodeGlyphCache(*face);
    const auto reread = ppc::gdi::DecodeGlyphCache(
        std::span(reinterpret_cast<const uint8_t*>(again.data()), again.size()), Key);
    if (!reread || reread->glyphs.size() != face->glyphs.size() || ppc::gdi::EncodeGlyphCache(*reread) != again)
        std::abort();
    return 0;
}
