// The shell's pictures, drawn through the device's own GDI.
#include "programs/shell/shell_drawing.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace ppc::shell {

// Draws filled areas, text and icons into an off-screen bitmap through GDI, then copies the result
// onto a surface. The bitmap stays selected in one memory context for the object's whole life, so
// the drawing calls share it and later ones paint over earlier ones. The context has to exist
// before the bitmap made from it, which the order of the fields ensures.
Drawing::Drawing(int width, int height)
    : width_(width), height_(height), context_(CreateCompatibleDC(nullptr)),
      bitmap_(CreateCompatibleBitmap(context_, width, height)), previous_(SelectObject(context_, bitmap_)) {
    SetBkMode(context_, TRANSPARENT);
}

Drawing::~Drawing() {
    // The bitmap is selected out first, since GDI does not delete one that a context still holds.
    SelectObject(context_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(context_);
}

void Drawing::Fill(const RECT& area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(context_, &area, brush);
    DeleteObject(brush);
}

void Drawing::Text(const RECT& area, std::u16string_view text, COLORREF colour, int height, bool bold, UINT format) {
    LOGFONT description{};
    // A negative height asks for the height of the characters, not of the whole line cell.
    description.lfHeight = -height;
    description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    const char16_t face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), description.lfFaceName);
    HFONT font = CreateFontIndirect(&description);
    HGDIOBJ previous = SelectObject(context_, font);
    SetTextColor(context_, colour);
    RECT place = area;
    const std::u16string terminated(text);
    DrawText(context_, terminated.c_str(), int(terminated.size()), &place, format | DT_NOPREFIX);
    SelectObject(context_, previous);
    DeleteObject(font);
}

void Drawing::Icon(int x, int y, const resources::IconPixels& icon) {
    auto pixels = gdi::BitmapSurface(bitmap_);
    if (!pixels) return;
    for (int row = 0; row < icon.image.height; ++row)
        for (int column = 0; column < icon.image.width; ++column) {
            const size_t at = size_t(row) * size_t(icon.image.width) + size_t(column);
            // Pixels lie row by row: in an icon 16 wide, row 2, column 3 is index 35. Pixels past
            // the end of a short mask count as opaque.
            if (at < icon.transparent.size() && icon.transparent[at]) continue;
            if (pixels->Contains(x + column, y + row)) pixels->Set(x + column, y + row, icon.image.pixels[at]);
        }
}

void Drawing::CopyTo(gdi::Surface& screen, int x, int y) const {
    auto pixels = gdi::BitmapSurface(bitmap_);
    if (!pixels) return;
    for (int row = 0; row < height_; ++row)
        for (int column = 0; column < width_; ++column)
            if (screen.Contains(x + column, y + row)) screen.Set(x + column, y + row, pixels->At(column, row));
}

}  // namespace ppc::shell
