// How DrawText cuts a text into lines: line breaks, word wrapping, prefix
// characters, tabs and the end ellipsis. Pure layout: widths come from the
// caller, so the rules can be checked with any measure.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ce/types.h"

namespace ppc::gdi {

struct TextMeasure {
    // Width of a run without tabs or line breaks.
    std::function<int(std::u16string_view)> runWidth;
    // Distance between tab stops; 0 when tabs are not expanded (then a tab is
    // measured as a character like any other).
    int tabStop = 0;
};

struct LayoutLine {
    std::u16string text;  // what is drawn: prefix marks removed, tabs kept
    int underlined = -1;  // index in `text` of the character a prefix marks
    int width = 0;
};

// Width of a line, tabs jumping to the next tab stop.
int LineWidth(std::u16string_view line, const TextMeasure& measure);

// The lines of a text drawn with these DT_ flags in a rectangle `maxWidth`
// pixels wide. Always at least one line (an empty text is one empty line).
std::vector<LayoutLine> LayoutText(std::u16string_view text, UINT format, int maxWidth, const TextMeasure& measure);

}  // namespace ppc::gdi
