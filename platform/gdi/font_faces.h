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

    friend bool operator==(const Glyph&, const Glyph&) = default;
};

class FontFace {
public:
    struct Handles;
    FontFace(std::unique_ptr<Handles> handles, std::filesystem::path file, int emPixels, FontMetrics metrics,
             bool emboldened, bool oblique);
    // A face whose metrics and glyphs so far come from the glyph cache: the
    // font file is opened only for a glyph the cache does not hold.
    FontFace(std::filesystem::path file, int emPixels, FontMetrics metrics, bool emboldened, bool oblique,
             std::unordered_map<char32_t, Glyph> glyphs);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontMetrics& Metrics() const { return metrics_; }
    // Rendered once, then kept (references stay valid for the face's life).
    const Glyph& GlyphFor(char32_t character);
    // The glyph rendered afresh with hinting whatever it is: what GlyphFor
    // must give.
    Glyph HintedGlyphFor(char32_t character);

    // For the glyph cache: whether glyphs were rendered since the face was
    // made or last kept, and what to keep of it.
    bool RenderedSinceKept() const { return renderedSinceKept_; }
    void Kept() { renderedSinceKept_ = false; }
    int EmPixels() const { return emPixels_; }
    bool Emboldened() const { return emboldened_; }
    const std::unordered_map<char32_t, Glyph>& Glyphs() const { return glyphs_; }

private:
    Glyph LoadGlyph(char32_t character, bool unhintedWhereTheSame);
    bool OpenHandles();

    std::unique_ptr<Handles> handles_;
    std::filesystem::path file_;
    int emPixels_ = 0;
    bool renderedSinceKept_ = false;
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
// Faces are taken from the glyph cache in the runtime folder when it holds
// them, and what was rendered anew is kept there as the program ends.
std::shared_ptr<FontFace> OpenFontFace(const std::filesystem::path& file, LONG logicalHeight, bool bold, bool oblique);
// Writes the cache of every face that rendered glyphs since it was kept.
void KeepRenderedGlyphs();

}  // namespace ppc::gdi
