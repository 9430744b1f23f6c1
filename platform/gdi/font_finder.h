// Which font file draws a face. "Tahoma" is Wine's Tahoma; every other face
// (Verdana, empty, unknown) is DejaVu Sans, which has the same broad shapes.
// The faces linked to them draw what they lack.
// Folders listed in PPC_FONT_PATH (colon-separated) are searched before the
// system's font folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ppc::gdi {

// The file for a face and weight, or nothing when no usable font file exists
// at all. A missing preferred file is reported once, naming what is used
// instead.
std::optional<std::filesystem::path> FindFontFile(std::u16string_view faceName, bool bold);

// The files of the faces linked to every face, in the order they are asked
// for a character the selected face lacks: DejaVu Sans (its bold for bold),
// then a face with the CJK ideographs, WenQuanYi Micro Hei. Those missing are
// left out, each reported once.
std::vector<std::filesystem::path> FindLinkedFontFiles(bool bold);

// For tests: search these folders instead of the system's (after
// PPC_FONT_PATH). Forgets earlier findings and warnings, so a test may also
// change PPC_FONT_PATH and then call this.
void SetDefaultFontFolders(std::vector<std::filesystem::path> folders);
// Changes whenever earlier findings are forgotten: what was found under
// another number may no longer be what FindFontFile finds.
uint64_t FontFindingsGeneration();
void RestoreDefaultFontFolders();

}  // namespace ppc::gdi
