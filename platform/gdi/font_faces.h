// FreeType faces at the sizes the programs ask for, with their glyphs
// rendered monochrome (hinted, one bit a pixel), so that text pixels are
// exactly the text colour and the same on every run for a given font file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ce/gdi.h"

namespace ppc::gdi {

struct FontMetrics {
    int height = 0;  // ascent + descent: a line of text
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
    int underlineOffset = 1;  // rows below the baseline
    int underlineThickness = 1;
    int strikeOutOffset = 0;  // rows above the baseline
    int strikeOutThickness = 1;
    char16_t firstCharacter = 0x20;
    char16_t lastCharacter = 0xFFFC;
};

struct Glyph {
    int left = 0;     // from the pen position to the first column
    int top = 0;      // rows above the baseline of the first row
    int width = 0;
    int rows = 0;
    int advance = 0;  // whole pixels, hinted
    bool present = false;  // the face has this character (else this is its missing-glyph box)
    std::vector<uint8_t> ink;  // width x rows, 1 = drawn
};

class FontFace {
public:
    struct Handles;
    FontFace(std::unique_ptr<Handles> handles, FontMetrics metrics, bool emboldened, bool oblique);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontMetrics& Metrics() const { return metrics_; }
    // Rendered once, then kept (references stay valid for the face's life).
    const Glyph& GlyphFor(char32_t character);
    // The glyph rendered afresh with hinting whatever it is: what GlyphFor
    // must give.
    Glyph HintedGlyphFor(char32_t character);

private:
    Glyph LoadGlyph(char32_t character, bool unhintedWhereTheSame);

    std::unique_ptr<Handles> handles_;
    FontMetrics metrics_;
    bool emboldened_;
    bool oblique_;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// The face of a font file at a LOGFONT height: > 0 the cell height (ascent +
// descent), < 0 the character height (em size), 0 the default of 12 pixels.
// Bold asked of a file that is not bold (by its style or weight) emboldens
// it, as the platform simulates bold: each glyph drawn again a pixel to the
// right, and a pixel further on. Faces are cached per (file, height, bold,
// leaning) for the life of the process. Null when the file cannot be used
// (reported once).
std::shared_ptr<FontFace> OpenFontFace(const std::filesystem::path& file, LONG logicalHeight, bool bold, bool oblique);

}  // namespace ppc::gdi
