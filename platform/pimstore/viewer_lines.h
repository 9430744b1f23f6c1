// How the item viewer fits a text into its column: lines broken between
// words, a word wider than the column broken between characters, and an
// ellipsis where the lines run out, so that no glyph is cut at an edge.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ppc::pimstore {

// Width in pixels of a run of text on one line.
using TextWidth = std::function<int(std::u16string_view)>;

// The lines `text` takes in `width` pixels, at most `maxLines` (at least
// one). Line breaks in the text start new lines; blanks where a line breaks
// are dropped; tabs show as blanks. A line ends with "..." when the text
// goes on past the last line.
std::vector<std::u16string> FitLines(std::u16string_view text, int width, size_t maxLines, const TextWidth& measure);

}  // namespace ppc::pimstore
