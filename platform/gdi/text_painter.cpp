/*
 * Draws a run of UTF-16 text left to right, one code point at a time. Measuring and painting share
 * the same decoding step, so both split the text alike. Painting moves a pen along the baseline,
 * copies each glyph's set pixels through the canvas's clipping, then adds bars across the distance
 * the pen covered.
 */
#include "gdi/text_painter.h"

namespace ppc::gdi {

char32_t NextCodePoint(std::u16string_view text, size_t& index) {
    char16_t unit = text[index++];
    // The caller must pass an index below the size; a high surrogate at the very end is returned
    // alone.
    if (unit >= 0xD800 && unit < 0xDC00 && index < text.size()) {
        char16_t low = text[index];
        if (low >= 0xDC00 && low < 0xE000) {
            ++index;
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
        }
    }
    return unit;
}

int MeasureText(LinkedFace& face, std::u16string_view text) {
    int width = 0;
    for (size_t index = 0; index < text.size();) width += face.Advance(NextCodePoint(text, index));
    return width;
}

static void PaintGlyph(Canvas& canvas, const Glyph& glyph, int penX, int baseline, uint32_t colour) {
    if (glyph.width == 0 || glyph.rows == 0) return;
    RECT area{penX + glyph.left, baseline - glyph.top, penX + glyph.left + glyph.width, baseline - glyph.top + glyph.rows};
    Surface& surface = canvas.surface();
    POINT origin = canvas.origin();
    int glyphLeft = area.left + origin.x;
    int glyphTop = area.top + origin.y;
    canvas.ForEachVisible(area, [&](const RECT& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            // Visible parts are in surface coordinates and may start inside the glyph, so the
            // glyph's surface corner is subtracted to find the ink byte.
            const uint8_t* ink = glyph.ink.data() + size_t(y - glyphTop) * size_t(glyph.width);
            for (int x = part.left; x < part.right; ++x)
                if (ink[x - glyphLeft]) surface.Set(x, y, colour);
        }
    });
}

void PaintUnderline(Canvas& canvas, const FontMetrics& metrics, int x, int right, int top, COLORREF colour) {
    int row = top + metrics.ascent + metrics.underlineOffset;
    canvas.Fill({x, row, right, row + metrics.underlineThickness}, colour);
}

void PaintText(Canvas& canvas, LinkedFace& face, int x, int top, std::u16string_view text, COLORREF colour,
               std::span<const int> spacing, TextDecoration decoration) {
    const FontMetrics& metrics = face.Metrics();
    int baseline = top + metrics.ascent;
    int penX = x;
    for (size_t index = 0; index < text.size();) {
        size_t start = index;
        const Glyph& glyph = face.GlyphFor(NextCodePoint(text, index));
        PaintGlyph(canvas, glyph, penX, baseline, colour);
        if (spacing.empty()) {
            penX += glyph.advance;
        } else {
            // A surrogate pair adds both its units' entries; units beyond the end of the spacing
            // add nothing.
            for (size_t unit = start; unit < index && unit < spacing.size(); ++unit) penX += spacing[unit];
        }
    }
    if (decoration.underline) PaintUnderline(canvas, metrics, x, penX, top, colour);
    if (decoration.strikeOut) {
        // This offset counts up from the baseline, the underline's down.
        int row = baseline - metrics.strikeOutOffset;
        canvas.Fill({x, row, penX, row + metrics.strikeOutThickness}, colour);
    }
}

}  // namespace ppc::gdi
