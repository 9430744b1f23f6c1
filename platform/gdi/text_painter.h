// Measuring and drawing a run of text in a face and those linked to it.
#pragma once

#include <span>
#include <string_view>

#include "gdi/canvas.h"
#include "gdi/font_links.h"

namespace ppc::gdi {

// The code point at `index`, moving `index` past it (surrogate pairs are one
// code point; a lone surrogate stands for itself).
char32_t NextCodePoint(std::u16string_view text, size_t& index);

// Width of the text: the sum of its characters' advances.
int MeasureText(LinkedFace& face, std::u16string_view text);

struct TextDecoration {
    bool underline = false;
    bool strikeOut = false;
};

// Draws the text with its cell's top-left at (x, top) in the text colour,
// pixel for pixel as the monochrome glyphs are. `spacing`, when not empty,
// gives each UTF-16 unit's advance instead of the font's.
void PaintText(Canvas& canvas, LinkedFace& face, int x, int top, std::u16string_view text, COLORREF colour,
               std::span<const int> spacing = {}, TextDecoration decoration = {});

// A horizontal bar under the baseline where an underline goes, from x to right.
void PaintUnderline(Canvas& canvas, const FontMetrics& metrics, int x, int right, int top, COLORREF colour);

}  // namespace ppc::gdi
